// FinishZone: the finish of a level. Entering it turns the camera to a win shot, hides the riding controls,
// plays the win jingle and hands the level to the catalogue for completion.
#pragma once

#include "bike/bike_control.h"
#include "bike/bike_camera.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "ride/i_win.h"

class FinishZone : public engine::Component, public IWin {
 public:
  static void Describe(engine::FieldTable<FinishZone>& fields);
  bool Win = false;                               // the finish was reached in this ride
  bool isSlow = false;                            // the win shot runs: the camera keeps turning to the bike
  engine::Ref<engine::Transform> CameraPosition;  // where the camera moves for the win shot
  float timeChange = 2.0f;                        // seconds the camera takes to get there
  engine::Ref<engine::GameObject> Objectcamera;   // "Main Camera", found at start
  engine::Ref<engine::Camera> camera;
  engine::Ref<BikeCamera> enableCam;              // the ride camera on that object
  engine::Ref<BikeControl> player;                // the ridden bike
  engine::Ref<engine::Rigidbody> RigidPlayer;
  engine::Ref<engine::AudioSource> AudioWin;      // the win jingle

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void CameraWin() override;
};
