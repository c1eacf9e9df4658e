// The physics world as an engine Subsystem: it steps the simulation after each FixedUpdate pass and then
// hands the trigger and collision notifications of that step to components (never during the step).
//
// The program installs one per Engine (app::InstallSubsystems) for the Physics and Contacts phases; a
// Rigidbody, Collider, WheelCollider or query in an Engine without one stops with MissingSubsystem. Main
// thread only.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/physics.h"

namespace engine {

class WheelCollider;
class CharacterJoint;

struct RayQuery {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, -1.0f, 0.0f};  // need not be normalised
  float maxDistance = Physics::kInfinity;
  int layerMask = Physics::kDefaultRaycastLayers;
  QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore;
  const Rigidbody* ignoreBody = nullptr;  // a wheel does not see its own bike
};

class PhysicsWorld : public Subsystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The current Engine's world; MissingSubsystem when the program installed none.
  static PhysicsWorld& Get();

  // Physics: one step of the fixed time step; Contacts: the notifications of that step.
  void RunPhase(FramePhase phase, Engine& engine) override;
  void PhysicsStep(float dt);
  void DeliverContacts();

  bool Raycast(const RayQuery& query, RaycastHit& hit);
  // True inside PhysicsStep (contacts are only ever delivered outside it).
  bool stepping() const { return stepping_; }

  Vec3 gravity() const;
  void setGravity(const Vec3& g);
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool LayersCollide(int layer1, int layer2) const;
  // The layers that a body on this layer touches, as a mask.
  int CollisionMask(int layer) const;
  // Reads {"gravity": [x, y, z], "ignoreLayerCollisions": [["Bike", "Rider"], ...]}; layer names or numbers.
  // Missing file: defaults. Bad content: a log line and the defaults for what was bad.
  void LoadSettings(const std::string& file);

  // Simulation steps per fixed step (1 by default). Wheels run once per simulation step.
  void setSubsteps(int n) { substeps_ = n < 1 ? 1 : n; }
  int substeps() const { return substeps_; }

  // Component registration; the components call these themselves.
  void Enable(Rigidbody& body);
  void Disable(Rigidbody& body);
  void Enable(Collider& collider);
  void Disable(Collider& collider);
  void Enable(WheelCollider& wheel);
  void Disable(WheelCollider& wheel);
  void Enable(CharacterJoint& joint);
  void Disable(CharacterJoint& joint);

  // The backend, for backend code and benchmarks only (platform/bullet/bullet_world.h).
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  // Joins and parts the joints' bodies as they become simulated or not (bullet_joints.cpp).
  void SyncJoints();
  std::unique_ptr<Impl> impl_;
  int substeps_ = 1;
  bool stepping_ = false;
};

}  // namespace engine
