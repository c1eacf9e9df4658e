// The string vocabulary the game shares: scene names, stored keys, ad placement labels, event prefixes,
// mixer parameters and a few messages. Values are sent and stored exactly as written here.
#pragma once

struct Constant {
  // Scenes
  static constexpr const char* SCENEMOTOR = "Motor";
  static constexpr const char* SCENECHARACTER = "Character";
  static constexpr const char* SCENEFREEMODE = "Freemode";

  // Preference-store keys
  static constexpr const char* DATABASE = "MotorGame";
  static constexpr const char* USER_TIME_PLAY = "time_play";
  static constexpr const char* USER_TIME_PLAY_LEVEL = "time_play_level";
  static constexpr const char* RATE5 = "Rate Game";
  static constexpr const char* STATE_SOUND = "Status SFX";
  static constexpr const char* STATE_MUSIC = "Status Music";
  static constexpr const char* SESSION = "Session";
  static constexpr const char* REWARDSS = "Reward session";
  static constexpr const char* RWSS = "Reward session 1";
  static constexpr const char* CPA_COUNT_REWARDADS = "CPA count Reward ads";
  static constexpr const char* CPA_COUNT_FULLADS = "CPA count full ads";
  static constexpr const char* LOGIN7DAY_CLAIMED = "login_7_claimed";
  static constexpr const char* LOGIN7DAY_COUNT = "count_login";
  static constexpr const char* LOGIN7DAY_LAST_DAY_PLAY = "last_day_play";

  // Audio mixer parameters
  static constexpr const char* MIXER_MASTER = "MusicMaster";
  static constexpr const char* MIXER_SFX = "SFXMixer";
  static constexpr const char* MIXER_BG = "BGMixer";

  // Ad placement labels (two of them swap the meaning of their names; they are sent as they are)
  static constexpr const char* FA_OPENGAME = "Full ads open game";
  static constexpr const char* FA_SELECTION = "OnClickPlaySelection";
  static constexpr const char* FA_BACK = "OnClickBack";
  static constexpr const char* FA_CLOSEPOPUP = "Close popup";
  static constexpr const char* FA_SELCTLEVEL = "Select level";
  static constexpr const char* FA_SETTING = "Open Setting";
  static constexpr const char* FA_REPLAY = "Replay";
  static constexpr const char* FA_NEXT = "Next";
  static constexpr const char* FA_HOME = "Home";
  static constexpr const char* FA_GARAGE = "Garage";
  static constexpr const char* FA_PAUSE = "Pause";
  static constexpr const char* RW_X3COIN = "X3 Coin";
  static constexpr const char* RW_GETFREECOIN = "OnclickGetFreeCoin";
  static constexpr const char* RW_GETCOIN = "OnclickGetCoin";
  static constexpr const char* RW_UNLOCKMOTORBYVIDEO = "OnClickUnlockByCoin";
  static constexpr const char* RW_UNLOCKBYCOIN = "UnlockByVideo";
  static constexpr const char* RW_X3 = "RW_Get X3 Money";

  // Other
  static constexpr const char* STARTLEVEL = "Start_Level_";
  static constexpr const char* NO_INTERNET = "No connect internet";
  static constexpr const char* NOTI_SUCCESSFULLY = "Successfully!";
};
