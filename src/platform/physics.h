// Rigid bodies, colliders, contacts and ray casts as scene components. The world behind them
// (physics_world.h) steps once per fixed step; nothing here exposes the physics library.
//
// Bodies and colliders are plain components with public fields, like the game's own: the world reads the
// fields at the start of every physics step and applies what changed (mass, kinematic, gravity, drag,
// constraints, centre of mass, a collider's trigger flag and shape). Velocities, forces and teleports act on
// the simulated body at once. Everything here belongs to the main thread.
#pragma once

#include "platform/enum_range.h"

#include <array>
#include <limits>
#include <memory>

#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct BodyData;
struct ColliderData;
}  // namespace physics_detail

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Flag values as scene data writes them. Position flags act on world axes; rotation flags act on the body's
// own axes, so FreezeRotationZ (64) stops a bike rolling about its forward axis whichever way it faces.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 2;
inline constexpr int FreezePositionY = 4;
inline constexpr int FreezePositionZ = 8;
inline constexpr int FreezeRotationX = 16;
inline constexpr int FreezeRotationY = 32;
inline constexpr int FreezeRotationZ = 64;
inline constexpr int FreezePosition = 14;
inline constexpr int FreezeRotation = 112;
inline constexpr int FreezeAll = 126;
}  // namespace RigidbodyConstraints

// Continuous collision sweeps a fast body between steps so it cannot pass through thin ground.
enum class CollisionDetectionMode { Discrete, Continuous };
enum class QueryTriggerInteraction { Ignore, Collide };

// Base of every collider. A collider on an object with a Rigidbody (on itself or a parent) is part of that
// body; without one it is static. A trigger reports overlaps and pushes nothing.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;  // may change at run time (a bottle becomes solid)
  float friction = 0.6f;
  float bounciness = 0.0f;
  Vec3 center{0.0f};  // of the shape, in the object's local space

  // The body this collider is part of; nullptr while static (or not enabled).
  Rigidbody* attachedRigidbody() const;
  // Re-reads the object's scale and re-attaches the collider (after a parent change).
  void Refresh();
  // Creation order, for a stable order of contacts and compound shapes.
  long serial() const { return serial_; }

  void OnEnable() override;
  void OnDisable() override;

  // What the world builds; kept in sync with the subclass's fields every step.
  struct Shape {
    enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};      // box: full extents; mesh: the procedural shape's size
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule, end to end
    int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
    MeshShape mesh = MeshShape::Box;
    bool operator==(const Shape&) const = default;
  };
  virtual Shape shape() const = 0;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::ColliderData;
  physics_detail::ColliderData* data_ = nullptr;  // owned by the world while enabled
  long serial_;
};

class BoxCollider : public Collider {
 public:
  static void Describe(FieldTable<BoxCollider>& fields);  // for scene data and cloning
  Vec3 size{1.0f};
  Shape shape() const override;
};

class SphereCollider : public Collider {
 public:
  static void Describe(FieldTable<SphereCollider>& fields);  // for scene data and cloning
  float radius = 0.5f;
  Shape shape() const override;
};

class CapsuleCollider : public Collider {
 public:
  static void Describe(FieldTable<CapsuleCollider>& fields);  // for scene data and cloning
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  Shape shape() const override;
};

// A triangle mesh built from the same procedural shapes MeshRenderer draws (so ramps, banks and bumps
// collide exactly as they look); centred on `center` like the box, a wedge rising from the bottom at -z to
// the top at +z. Static or kinematic use keeps the triangles; on a moving body the convex hull of the same
// points is used, since a moving triangle soup has no inside.
class MeshCollider : public Collider {
 public:
  static void Describe(FieldTable<MeshCollider>& fields);  // for scene data and cloning
  MeshShape meshShape = MeshShape::Box;
  Vec3 size{1.0f};
  Shape shape() const override;
};

struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // points from the other collider towards this one
  float separation = 0.0f;
};

// One side's view of a collision that began (or ended) in the last step.
struct Collision {
  static constexpr int kMaxContacts = 4;
  Collider* collider = nullptr;      // the other collider
  Collider* thisCollider = nullptr;  // ours
  Rigidbody* rigidbody = nullptr;    // the other's body, if any
  GameObject* gameObject = nullptr;  // the other collider's object
  Vec3 relativeVelocity{0.0f};       // other's velocity minus ours at the first contact
  Vec3 impulse{0.0f};                // total impulse the solver applied to us
  int contactCount = 0;
  std::array<ContactPoint, kMaxContacts> contacts{};
};

class Rigidbody : public Component {
 public:
  static void Describe(FieldTable<Rigidbody>& fields);  // for scene data and cloning
  Rigidbody();
  ~Rigidbody() override;

  // Fields: read by the world at the start of every step.
  float mass = 1.0f;
  float drag = 0.0f;          // linear damping: v *= 1 / (1 + dt * drag) per step
  float angularDrag = 0.05f;  // the same on the angular velocity
  bool useGravity = true;
  bool isKinematic = false;   // moved by code only; pushes dynamic bodies, is pushed by nothing
  int constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  float maxAngularVelocity = 7.0f;  // rad/s
  Vec3 inertiaTensor{0.0f};         // diagonal, body axes; zero: computed from the colliders
  Vec3 centerOfMass{0.0f};          // local; used when automaticCenterOfMass is false
  bool automaticCenterOfMass = true;
  // Drawn (and followed by cameras) between its last two steps rather than where the last step left it
  // (shown_pose.h); the simulation does not notice.
  bool interpolate = true;

  // The pose of the object at the start and at the end of the last physics step (world), and whether a
  // step has run since the body was enabled.
  struct StepPoses {
    Vec3 fromPosition{0.0f}, toPosition{0.0f};
    Quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f}, toRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool valid = false;
  };
  const StepPoses& stepPoses() const { return stepPoses_; }
  // Called by the physics step as it begins and after it wrote the poses back.
  void RecordStepStart() { RecordStepStart(transform().position(), transform().rotation()); }
  void RecordStepStart(const Vec3& position, const Quat& rotation) {
    stepPoses_.fromPosition = position;
    stepPoses_.fromRotation = rotation;
  }
  void RecordStepEnd() { RecordStepEnd(transform().position(), transform().rotation()); }
  // The same with the pose the step has just written (a ragdoll's limbs hang deep in the tree: walking up
  // it again for each was a good share of a thrown rider's cost).
  void RecordStepEnd(const Vec3& position, const Quat& rotation) {
    stepPoses_.toPosition = position;
    stepPoses_.toRotation = rotation;
    stepPoses_.valid = true;
  }

  void SetCenterOfMass(const Vec3& local) {
    centerOfMass = local;
    automaticCenterOfMass = false;
  }
  bool freezeRotation() const { return (constraints & RigidbodyConstraints::FreezeRotation) != 0; }
  void setFreezeRotation(bool on) {
    constraints = on ? (constraints | RigidbodyConstraints::FreezeRotation)
                     : (constraints & ~RigidbodyConstraints::FreezeRotation);
  }

  // The simulated pose of this object (mid-step it leads the Transform, which is written after the step).
  Vec3 position() const;
  Quat rotation() const;
  void GetPose(Vec3& position, Quat& rotation) const;
  // Teleports at once; the Transform follows.
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  // Applied at the next step: a kinematic body moves there through the step, a dynamic one is placed there.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // rad/s, world axes
  void setAngularVelocity(const Vec3& w);
  Vec3 worldCenterOfMass() const;
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  // Force and Acceleration act over the next step; Impulse and VelocityChange at once.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // The Force and Acceleration adds waiting for the next step, as one force (newtons).
  Vec3 GetAccumulatedForce() const;
  // 1 / the mass a push along direction at worldPoint meets (translation and rotation together). Wheel and
  // tyre models use it to never push harder than it takes to stop a sliding contact.
  float InverseMassAt(const Vec3& worldPoint, const Vec3& direction) const;

  bool IsSleeping() const;
  void WakeUp();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  std::unique_ptr<physics_detail::BodyData> data_;
  StepPoses stepPoses_;
};

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

// Queries and settings of the current Engine's physics world.
struct Physics {
  static constexpr int kDefaultRaycastLayers = ~(1 << layers::kIgnoreRaycast);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest hit along the ray; triggers are skipped unless asked for.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

  static Vec3 gravity();
  static void setGravity(const Vec3& g);
  // The collision matrix: whether colliders on these two layers touch (and whether contacts and triggers
  // between them are reported).
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

template <>
struct EnumRange<CollisionDetectionMode> : EnumSpan<CollisionDetectionMode::Discrete, CollisionDetectionMode::Continuous> {};

}  // namespace engine
