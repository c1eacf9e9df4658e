// Tags of the trigger objects on the track, compared by the bike's contact handler.
#pragma once

struct ConstanTag {
  static constexpr const char* DEADZONE = "DeadZone";
  static constexpr const char* COIN = "Coin";
  static constexpr const char* BOTTLE = "Bottle";
  static constexpr const char* CHECKPOINT = "CheckPoint";
  static constexpr const char* FINISH = "Finishgame";
};
