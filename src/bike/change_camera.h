// ChangeCamera: a slow-motion zone on the track. When the bike enters it, the game slows down, the main
// camera flies to the zone's viewpoint and watches the bike go by; each zone plays once.
#pragma once

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/routines.h"
#include "ride/i_collider_camera.h"

class BikeCamera;

class ChangeCamera : public engine::Component, public IColliderCamera {
 public:
  static void Describe(engine::FieldTable<ChangeCamera>& fields);  // for scene data and cloning
  bool isSlow = false;
  engine::Ref<engine::Transform> CameraPosition;  // where the camera flies to
  float timeFollow = 1.0f;  // length of the slow motion (game seconds)
  float timeSlow = 0.25f;   // time scale during the slow motion
  float timeChange = 1.0f;  // duration of the camera's flight (s)
  engine::Ref<engine::Camera> camera;
  engine::Ref<BikeCamera> enableCam;
  engine::Ref<engine::Transform> player;  // the bike
  engine::Ref<engine::GameObject> Objectcamera;
  engine::Ref<engine::Rigidbody> RigidPlayer;

  // The bike's contact with the zone calls this once, as it enters.
  void CameraSlow() override;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Routine EndSlowMotion();
};
