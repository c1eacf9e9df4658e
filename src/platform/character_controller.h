// A walking humanoid: a capsule that walks over static ground under gravity, slides along walls, steps
// up low ledges and turns to face where it walks. It is driven by two input values (-1..1), taken relative
// to the main camera's view projected onto the ground, and it plays an Animation's walk and idle clips
// from its speed. Its own kinematic body and capsule collider (made when it wakes, unless the object has
// them) let trigger zones see it, so OnTriggerEnter/Exit reach it as they reach anything else.
#pragma once

#include <memory>
#include <string>

#include "platform/animation.h"
#include "platform/fields.h"
#include "platform/mathf.h"
#include "platform/scene.h"

namespace engine {

class CharacterController : public Component {
 public:
  static void Describe(FieldTable<CharacterController>& fields);
  CharacterController();
  ~CharacterController() override;

  float radius = 0.3f;         // m, of the capsule
  float height = 1.8f;         // m, feet to head
  float stepOffset = 0.35f;    // m, the highest ledge it walks up
  float maxSlope = 45.0f;      // degrees, steeper ground is a wall
  float walkSpeed = 2.4f;      // m/s at full input
  float turnSpeed = 540.0f;    // degrees/s towards the move direction
  float gravityScale = 1.0f;   // times the world's gravity
  bool cameraRelative = true;  // false: vertical is world +z and horizontal world +x
  Ref<Animation> animation;    // empty: none is played
  std::string walkClip = "Walk";
  std::string idleClip = "Idle";
  float walkClipSpeed = 1.4f;  // m/s at which the walk clip plays at speed 1

  // The two input values, each clamped to -1..1 when used.
  float inputHorizontal = 0.0f;
  float inputVertical = 0.0f;
  void SetInput(float horizontal, float vertical) {
    inputHorizontal = horizontal;
    inputVertical = vertical;
  }

  bool isGrounded() const { return grounded_; }
  float speed() const { return speed_; }       // m/s over the ground in the last step
  Vec3 moveDirection() const { return move_; }  // world, on the ground plane, length 0..1

  // Puts the capsule's feet at a point at once (the walking goes on from there).
  void Teleport(const Vec3& feet);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Update() override;

  // The move vector that the two input values ask for, with a view's forward and right directions.
  static Vec3 MoveVector(float horizontal, float vertical, const Vec3& viewForward, const Vec3& viewRight);

  struct Backend;  // the physics library's side (platform/bullet/bullet_character.cpp)

 private:
  void EnsureBody();
  // Walks the capsule from the feet position by a displacement over one step; returns where the feet are.
  Vec3 StepBackend(const Vec3& feet, const Vec3& displacement, float dt);
  void PlayClips();
  std::unique_ptr<Backend> backend_;
  bool grounded_ = false;
  float speed_ = 0.0f;
  Vec3 move_{0.0f};
  Vec3 lastFeet_{0.0f};
  bool walking_ = false;
  bool clipsStarted_ = false;
};

}  // namespace engine
