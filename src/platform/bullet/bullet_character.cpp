// CharacterController on Bullet's kinematic character controller: a ghost capsule swept against the
// static world only (bodies and triggers never meet it; the object's own kinematic capsule is what
// triggers see).
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>

#include "platform/bullet/bullet_world.h"
#include "platform/character_controller.h"

namespace engine {

struct CharacterController::Backend {
  Backend(float radius, float height, float step)
      : shape(radius, std::max(height - 2.0f * radius, 0.01f)),
        controller(&ghost, &shape, step, btVector3(0, 1, 0)) {}
  btCapsuleShape shape;
  btPairCachingGhostObject ghost;
  btKinematicCharacterController controller;
  PhysicsWorld::Impl* world = nullptr;
  float halfHeight = 0.9f;  // m, feet to the capsule's centre
  // Bullet's controller rests the capsule twice its added margin (0.02 m) into the ground; the feet are
  // reported that much higher, so a rider stands on the floor rather than in it.
  static constexpr float kSink = 0.04f;
  btVector3 Centre(const Vec3& feet) const { return ToBt(feet + Vec3(0.0f, halfHeight - kSink, 0.0f)); }
  Vec3 Feet() const { return ToGlm(ghost.getWorldTransform().getOrigin()) - Vec3(0.0f, halfHeight - kSink, 0.0f); }
};

CharacterController::CharacterController() = default;

CharacterController::~CharacterController() {
  if (backend_ && backend_->world && Engine::exists() && Engine::current().subsystem<PhysicsWorld>())
    backend_->world->world.removeCollisionObject(&backend_->ghost);
}

void CharacterController::OnEnable() {
  if (backend_) return;
  float r = std::max(radius, 0.05f);
  float h = std::max(height, 2.0f * r + 0.01f);
  backend_ = std::make_unique<Backend>(r, h, std::max(stepOffset, 0.0f));
  backend_->halfHeight = h * 0.5f;
  PhysicsWorld::Impl& impl = PhysicsWorld::Get().impl();
  backend_->world = &impl;
  Vec3 feet = gameObject().transform().position();
  btTransform start = btTransform::getIdentity();
  start.setOrigin(backend_->Centre(feet));
  backend_->ghost.setWorldTransform(start);
  backend_->ghost.setCollisionShape(&backend_->shape);
  backend_->ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
  backend_->ghost.setUserIndex(gameObject().layer() & 31);  // the layer matrix applies to it too
  backend_->ghost.setUserIndex2(0);                          // not a body or collider of the world's records
  // Swept against static colliders only.
  impl.world.addCollisionObject(&backend_->ghost, physics_detail::kDynamic, physics_detail::kStatic);
  btKinematicCharacterController& c = backend_->controller;
  c.setGravity(impl.world.getGravity() * gravityScale);
  c.setMaxSlope(glm::radians(std::clamp(maxSlope, 1.0f, 89.0f)));
  c.setUseGhostSweepTest(true);
  lastFeet_ = feet;
}

void CharacterController::OnDisable() {
  if (!backend_) return;
  if (backend_->world && Engine::exists() && Engine::current().subsystem<PhysicsWorld>()) {
    backend_->world->world.removeCollisionObject(&backend_->ghost);
  }
  backend_.reset();
  speed_ = 0.0f;
  grounded_ = false;
}

void CharacterController::Teleport(const Vec3& feet) {
  gameObject().transform().setPosition(feet);
  lastFeet_ = feet;
  if (backend_) {
    backend_->controller.warp(backend_->Centre(feet));
    backend_->controller.reset(&backend_->world->world);
  }
}

Vec3 CharacterController::StepBackend(const Vec3& feet, const Vec3& displacement, float dt) {
  Backend& b = *backend_;
  // Code moved the object since the last step: walk on from there.
  if (glm::length(feet - lastFeet_) > 1e-4f) b.controller.warp(b.Centre(feet));
  b.controller.setWalkDirection(ToBt(displacement));
  b.controller.updateAction(&b.world->world, dt);
  grounded_ = b.controller.onGround();
  return b.Feet();
}

}  // namespace engine
