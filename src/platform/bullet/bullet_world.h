// The Bullet side of the physics world: the records behind bodies and colliders, and the world that steps
// them. Included by the backend's own files and by benchmarks; game code never sees it.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/character_joint.h"
#include "platform/physics.h"
#include "platform/physics_world.h"
#include "platform/wheel_collider.h"
#include "platform/bullet/world_pose_memo.h"

namespace engine {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat ToGlm(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

namespace physics_detail {

// What a btCollisionObject's user index 2 says it belongs to.
enum class OwnerKind { Body = 1, Collider = 2 };

struct BodyData;

// A ragdoll joint as the world holds it: the constraint exists while both its bodies are simulated.
struct JointData {
  CharacterJoint* component = nullptr;
  std::unique_ptr<btConeTwistConstraint> constraint;
  const btRigidBody* bodyA = nullptr;  // the two bodies the constraint was made for
  const btRigidBody* bodyB = nullptr;
  bool parked = false;  // out of Bullet's world while its bodies are carried
  Ref<Rigidbody> own;  // the body on the joint's object, as found at the world's jointsVersion ownFound
  unsigned ownFound = ~0u;
};

struct ColliderData {
  Collider* component = nullptr;
  Collider::Shape builtShape;
  Vec3 builtScale{1.0f};
  bool builtTrigger = false;
  bool builtConvex = false;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;
  // A collider of its own in the world: static colliders and every trigger.
  std::unique_ptr<btCollisionObject> object;
  int objectGroup = 0;
  BodyData* body = nullptr;  // the body it is part of (as a compound child) or follows (a trigger)
  int childIndex = -1;       // in the body's compound
  Vec3 lastPosition{0.0f};   // world pose last given to the world, to notice moves by code
  Quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localPosition{0.0f};  // relative to the body's object, when attached
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool dirty = true;
};

// A carried group's motion (bullet_flight.cpp), kept on the group's first body.
struct CarriedMotion {
  size_t bodies = 0;  // in the group when it was last carried; 0: not carried
  btVector3 centre{0, 0, 0};    // of mass, world
  btVector3 velocity{0, 0, 0};  // m/s, of the centre
  btVector3 spin{0, 0, 0};      // rad/s, world axes
  btScalar linearKeep = 1;      // what a step's drag leaves of the velocity
  btMatrix3x3 spinKeep = btMatrix3x3::getIdentity();  // and of the spin, in the first body's axes
  btScalar extent = 0;  // m, from the centre to the farthest body's centre of mass
  btScalar radius = 0;  // m, of a ball about the centre holding every body's bounds
};

struct BodyData {
  Rigidbody* component = nullptr;
  PhysicsWorld::Impl* world = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape emptyShape;
  std::vector<ColliderData*> children;  // compound order
  std::vector<WheelCollider*> wheels;
  bool inWorld = false;
  bool structureDirty = true;
  // Applied values, compared with the component's fields each step.
  float appliedMass = -1.0f;
  bool appliedKinematic = false;
  bool appliedGravity = true;
  int appliedConstraints = -1;
  CollisionDetectionMode appliedCcd = CollisionDetectionMode::Discrete;
  Vec3 appliedInertia{-1.0f};
  Vec3 com{0.0f};          // centre of mass in the object's space, as the body uses it
  Vec3 autoCom{0.0f};      // the colliders' centroid
  Vec3 computedInertia{1.0f};
  Vec3 invInertiaFree{1.0f};  // before rotation freezes
  // The Transform as last written (or read), to notice moves by code.
  Vec3 writtenPosition{0.0f};
  Quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool hasMovePosition = false, hasMoveRotation = false;
  Vec3 movePosition{0.0f};
  Quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
  btVector3 pendingForce{0, 0, 0};  // Force and Acceleration adds, applied in every simulation step
  btVector3 pendingTorque{0, 0, 0};
  int layer = 0;
  btTransform stepStart = btTransform::getIdentity();  // before the simulation step, for the sweep
  btVector3 sweepCentre{0, 0, 0};  // body space
  float sweepRadius = 0.0f;        // 0: no sweep
  bool carried = false;  // flying as one with its jointed group, out of Bullet's simulation (bullet_flight.cpp)
  btTransform carriedPose = btTransform::getIdentity();  // where it was carried to, to notice moves by code
  btVector3 carriedVelocity{0, 0, 0};                    // what it was carried at, to notice pushes
  btQuaternion carriedRotation = btQuaternion::getIdentity();  // of carriedPose, normalised
  const BodyData* carrier = nullptr;  // the first body of the group it was carried with
  CarriedMotion motion;               // when it is that first body
  int flightGroup = -1;  // label of its jointed group, -1 outside any
  bool parked = false;   // carried, and out of Bullet's world meanwhile (inWorld stays true)

  // Object pose <-> body (centre of mass) pose.
  btTransform ObjectToBody(const Vec3& position, const Quat& rotation) const;
  void BodyToObject(Vec3& position, Quat& rotation) const;
};

// Bullet's world, less the integration of bodies flying as one with their jointed group
// (bullet_flight.cpp): their motion is carried, so predicting it (and damping it) each step bought nothing.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  btDefaultCollisionConfiguration configuration;
  // Keeps the walking controllers' ghost objects told what overlaps them; outlives the world's proxies.
  btGhostPairCallback ghostPairs;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
  } filter;

  std::array<unsigned, 32> matrix{};  // bit j of matrix[i]: layers i and j touch
  std::vector<physics_detail::BodyData*> bodies;       // enabled, creation order
  std::vector<physics_detail::ColliderData*> colliders;  // enabled, creation order
  std::vector<std::unique_ptr<physics_detail::ColliderData>> colliderStore;
  std::vector<WheelCollider*> wheels;
  std::vector<physics_detail::JointData*> joints;  // enabled, creation order
  std::vector<Ref<Rigidbody>> wheelBodies;  // each wheel's body, found again whenever the structure changes
  bool structureDirty = true;
  float substepTime = 0.02f;

  // A fast body's sweep this simulation step, and whether anything it could hit lies near its path.
  struct PendingSweep {
    physics_detail::BodyData* body;
    btVector3 start, end;  // the sweep sphere's centre, world space
    btVector3 lo, hi;      // the box around its path
    bool nearSomething;
  };
  std::vector<PendingSweep> sweeps;  // kept for its capacity
  std::vector<btRigidBody*> hurried;  // HurryJointedBodiesToSleep's bodies seen this step
  physics_detail::WorldPoseMemo poseMemo;  // the jointed bodies and their ancestors, within one pass
  std::vector<const Transform*> memoCovered;  // what poseMemo covers this pass, kept for its capacity
  std::vector<physics_detail::BodyData*> memoBodies;  // their bodies
  unsigned poseListsAt = ~0u;  // the jointsVersion the lists were last taken at, ~0u: taken from stale groups
  // The jointed groups (bodies, and a group label each; then group after group, each starting at its
  // flightStarts entry), as found at jointsVersion groupsFound, and the group being carried.
  std::vector<physics_detail::BodyData*> flightBodies, flightOrder, flight;
  std::vector<int> flightGroups;
  std::vector<size_t> flightStarts;
  unsigned jointsVersion = 0;  // counts joints made and parted, and bodies enabled and disabled
  unsigned groupsFound = ~0u;

  // Contacts of the last step, as sorted collider-serial pairs, and the notifications waiting for delivery.
  struct Pair {
    long a, b;  // serials, a < b
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
  };
  struct ContactRecord {
    Pair pair;
    bool trigger;
    Ref<Collider> first, second;
    Collision forFirst, forSecond;
  };
  std::vector<ContactRecord> current, previous;
  enum class EventKind { Enter, Exit };
  struct Event {
    EventKind kind;
    ContactRecord record;
  };
  std::vector<Event> events, delivering;

  // Structure: attach colliders to bodies, build shapes, add and remove world objects.
  void Resolve();
  void RebuildBody(physics_detail::BodyData& b);
  // The compound, or its one child when that alone is the same shape (after the children changed).
  void ChooseBodyShape(physics_detail::BodyData& b);
  void AddBodyToWorld(physics_detail::BodyData& b);
  void RemoveBodyFromWorld(physics_detail::BodyData& b);
  void BuildStandalone(physics_detail::ColliderData& c);
  void RemoveStandalone(physics_detail::ColliderData& c);
  // Per step.
  void SyncIn(float dt);
  void ApplyBodyFields(physics_detail::BodyData& b);
  void PreSubstep(float h);
  void SweepFastBodies();
  void HurryJointedBodiesToSleep(float h);
  // Jointed groups flying free move as one rigid body this step instead of being simulated.
  void CarryRigidFlights(float h);
  void FindJointedGroups();
  void CarryGroup(float h);
  bool StartCarrying(float h);
  void LetGo(physics_detail::BodyData& b);  // simulated by Bullet again, with the rest of its group
  void Park();
  // A ragdoll's limbs (jointed bodies below other transforms) have their world poses from poseMemo.
  static bool InPoseMemo(const physics_detail::BodyData& b);
  void BeginPosePass();
  void NextPosePass();  // the same lists again, later in the step, when they still hold
  bool CarriedWithLimbAbove(const physics_detail::BodyData& b, size_t covered) const;
  // Its Transform not moved by code since it was last written or read.
  static bool WrittenPoseHolds(const physics_detail::BodyData& b) {
    const Transform& t = b.component->transform();
    return t.localPosition() == b.writtenPosition && t.localRotation() == b.writtenRotation;
  }
  void SyncOut();
  void CollectContacts();
  void Deliver();

  physics_detail::ColliderData* ColliderOf(const btCollisionObject* object, int childIndex) const;
  physics_detail::BodyData* BodyOf(const btCollisionObject* object) const;
};

namespace physics_detail {

// Broadphase groups: which kinds of world object can meet at all (the layer matrix comes on top).
inline constexpr int kStatic = 1, kDynamic = 2, kKinematic = 4, kTrigger = 8, kAttachedTrigger = 16;
inline constexpr int kMaskStatic = kDynamic | kAttachedTrigger;
inline constexpr int kMaskDynamic = kStatic | kDynamic | kKinematic | kTrigger | kAttachedTrigger;
inline constexpr int kMaskKinematic = kDynamic | kTrigger | kAttachedTrigger;
inline constexpr int kMaskTrigger = kDynamic | kKinematic | kAttachedTrigger;
inline constexpr int kMaskAttachedTrigger = kStatic | kDynamic | kKinematic | kTrigger | kAttachedTrigger;

// The body a world object belongs to (itself, or the body a collider is part of or rides on).
inline const BodyData* OwnerBody(const btCollisionObject* o) {
  if (o->getUserIndex2() == static_cast<int>(OwnerKind::Body)) return static_cast<const BodyData*>(o->getUserPointer());
  if (o->getUserIndex2() == static_cast<int>(OwnerKind::Collider))
    return static_cast<const ColliderData*>(o->getUserPointer())->body;
  return nullptr;
}

// The pose of `child` in the space of `root` (child must be below root, or root itself).
void RelativePose(const Transform& root, const Transform& child, Vec3& position, Quat& rotation);

}  // namespace physics_detail

// Removes every joint constraint on this body from the world (before the body leaves it for good).
void PartJointsOf(PhysicsWorld::Impl& world, const btRigidBody* body);

// Shapes from a collider's description (bullet_shapes.cpp).
void BuildShape(physics_detail::ColliderData& c, const Collider::Shape& shape, const Vec3& scale, bool convex);
float ShapeVolume(const Collider::Shape& shape, const Vec3& scale);

}  // namespace engine
