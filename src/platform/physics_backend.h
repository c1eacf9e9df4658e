// What one physics step asks of the physics backend, in the order PhysicsWorld::PhysicsStep
// (physics_world.cpp) calls it. bullet/ implements these; another backend would implement the same.
// Engine-internal: game code never includes this.
#pragma once

#include <vector>

#include "platform/physics_world.h"

namespace engine::physics_backend {

using World = PhysicsWorld::Impl;

// Where each body stands as the step begins (teleports included), for drawing between steps.
void RecordStepStart(World& world);
// Attaches colliders to bodies and builds shapes (only after a change), then reads what code changed:
// body fields, teleports and MovePosition/MoveRotation, moved static colliders, a collider's trigger flag
// or shape.
void ReadChanges(World& world, float dt);
// The length of the simulation steps to come (s), for code that asks mid-step.
void SetSubstepTime(World& world, float h);
// Per simulation step, before the wheels: damping, and the freezes of position and rotation.
void DampAndFreeze(World& world, float h);
// The enabled wheels, in the order they were enabled.
const std::vector<WheelCollider*>& Wheels(const World& world);
// Per simulation step, after the wheels: the forces and torques code added for this step.
void ApplyAddedForces(World& world);
// The world's own step of h seconds, from poses it remembers for the sweep.
void StepWorld(World& world, float h);
// Bodies that moved further than their size in the step are swept back to what they would have hit.
void SweepFastBodies(World& world);
// After the simulation steps: added forces are used up.
void ClearAddedForces(World& world);
// Poses back to the Transforms, and each body's pose at the step's end for drawing between steps.
void WritePoses(World& world);
// The touching collider pairs compared with the last step's; what began or ended waits for delivery.
void CompareContacts(World& world);
// Hands the waiting notifications to components.
void DeliverContacts(World& world);

}  // namespace engine::physics_backend
