// The order of a physics step. The backend does each part (physics_backend.h); the order, and the wheels
// between the backend's parts, are ours, so they hold whichever backend is behind.
#include "platform/physics_world.h"

#include "platform/physics_backend.h"
#include "platform/wheel_collider.h"

namespace engine {
namespace {
// The wheels of a body share its bump stops: a few passes let a two-wheel landing settle on both.
constexpr int kBumpStopPasses = 4;
}  // namespace

PhysicsWorld& PhysicsWorld::Get() { return Engine::current().Require<PhysicsWorld>(); }

void PhysicsWorld::RunPhase(FramePhase phase, Engine& engine) {
  if (phase == FramePhase::Physics) PhysicsStep(engine.clock().fixedDeltaTime());
  if (phase == FramePhase::Contacts) DeliverContacts();
}

void PhysicsWorld::PhysicsStep(float dt) {
  namespace backend = physics_backend;
  Impl& w = *impl_;
  stepping_ = true;
  backend::RecordStepStart(w);
  backend::ReadChanges(w, dt);
  SyncJoints();
  float h = dt / static_cast<float>(substeps_);
  backend::SetSubstepTime(w, h);
  const std::vector<WheelCollider*>& wheels = backend::Wheels(w);
  for (int i = 0; i < substeps_; ++i) {
    backend::DampAndFreeze(w, h);
    // The wheels: suspension measured over all of them, then applied; the bump stop solved over all;
    // then spin and grip.
    for (WheelCollider* wheel : wheels) wheel->Suspend(*this, h);
    for (WheelCollider* wheel : wheels) wheel->ApplySuspension();
    for (int pass = 0; pass < kBumpStopPasses; ++pass)
      for (WheelCollider* wheel : wheels) wheel->BumpStop();
    for (WheelCollider* wheel : wheels) wheel->Grip(h);
    backend::ApplyAddedForces(w);
    backend::StepWorld(w, h);
    backend::SweepFastBodies(w);
  }
  backend::ClearAddedForces(w);
  backend::WritePoses(w);
  backend::CompareContacts(w);
  stepping_ = false;
}

void PhysicsWorld::DeliverContacts() { physics_backend::DeliverContacts(*impl_); }

}  // namespace engine
