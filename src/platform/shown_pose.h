// Where things are drawn. Physics steps at its own rate (50 Hz) under frames of another (60 Hz, or far
// fewer steps than frames in slow motion), so a body drawn where its last step left it stands still on
// some frames and jumps on others. Drawn instead between its last two steps, by how far the game clock has
// gone into the next one, it moves the same distance every frame, one step behind. Only drawing and the
// cameras read this: the Transforms keep the simulated pose, so physics and game logic see nothing of it.
// Main thread only.
#pragma once

#include "platform/mathf.h"
#include "platform/scene.h"

namespace engine {

class Rigidbody;

struct ShownPose {
  // How to move the object's world placement to where it is shown: identity unless it is (or hangs under)
  // an interpolated body that physics moved and code has not moved since.
  static Mat4 Offset(const Transform& t);
  static Mat4 Matrix(const Transform& t) { return Offset(t) * t.localToWorldMatrix(); }
  static Vec3 Position(const Transform& t);
  static Quat Rotation(const Transform& t);
  static Vec3 Forward(const Transform& t) { return Rotation(t) * Vec3(0, 0, 1); }
  // The body's shown pose; false (and nothing written) when it is drawn where it is.
  static bool BodyPose(const Rigidbody& body, Vec3& position, Quat& rotation);
};

}  // namespace engine
