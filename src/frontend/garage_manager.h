// The garage's bike side: places the rider chosen in the menu at the spawn point with the camera on it,
// shows the play, buy and video buttons for the stand the rider is at, and sells or unlocks that bike.
// Buying or unlocking an owned bike does nothing, so a second press never charges twice, and a video pays
// for the stand that was current when it was asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "core/enums.h"
#include "frontend/garage_camera.h"
#include "frontend/pick_motor.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/ui.h"

struct _Motor;

class GarageManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<GarageManager>& fields);

  engine::Ref<engine::Joystick> LeftJoystick;
  engine::Ref<GarageCamera> CameraGarage;                 // the follow camera
  std::vector<engine::Ref<engine::GameObject>> ListChar;  // walking riders, by rider index
  engine::Ref<engine::Transform> TranChar;                // spawn point and parent of the rider
  std::int32_t CunrrentChar = 0;
  engine::Ref<engine::Transform> CameraFollow;  // set at start: the placed rider's first child
  engine::Ref<PickMotor> CurrentMotor;          // the stand interacted with; set at run time
  engine::Ref<engine::GameObject> placedRider;  // the copy placed at start

  void Awake() override;
  void Start() override;

  void Default();
  void InterractWithMotor(PickMotor* stand);
  void UIGetMotor(STATEPLAYER state);
  void ChangeInformMotor();
  void InformationMotor();
  void UnlockByCoin();
  void UnlockByVideo();
  // Counts one earned video for this stand's bike.
  void UnlockByVideoFor(PickMotor* stand);

  // The ownership entry of a bike; nullptr (and a log line) when the list has no such bike.
  static _Motor* OwnershipOf(std::int32_t id);
  // The ID of the bike the buttons are about: the current stand's, else the one the rider last entered.
  std::int32_t CurrentBikeId() const;
};
