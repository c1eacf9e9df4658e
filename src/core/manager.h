// The player's data in memory for the whole run (wallet, bike and rider ownership) and its storage, plus
// the small services many screens use: a toast, a plain analytics event, switching an object off.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/database.h"
#include "core/ownership.h"
#include "platform/scene.h"

class Manager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Manager>& fields);  // for scene data and cloning
  static inline engine::Ref<Manager> instance;
  // The wallet in memory; empty until the load sequence has read it.
  static inline std::optional<Database> database;
  // A new run: no Manager yet and no wallet in memory (each new Engine starts with this).
  static void ResetRun() {
    instance = {};
    database.reset();
  }

  DataMotor dataMotor;          // before the first save: the shipped default list (scene data)
  DataCharacter dataCharacter;  // the same for riders
  std::int32_t MaxlevelFreeMode = 0;
  std::int32_t MaxlevelStuntMode = 0;
  bool ActiveLevel = false;  // development switch: start both modes at their last level
  bool loadRemoveConfigSuccess = false;
  bool analyticsIsReady = false;
  float lastTimePlay = 0.0f;
  std::int32_t startTimePlay = 0;
  std::int32_t timePlay = 0;

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void SaveData();
  void ReadData();
  void SaveDataMotor();
  void SaveDataCharacter();
  void ReadDataMotor();
  void ReadDataCharacter();
  void ShowMessage(const std::string& msg);
  void LogEventAnalytics(const std::string& value);
  void UnActicve(engine::GameObject* object);
  void LoadScene(const std::string& Name);

  // Where an unreadable stored record is kept before anything overwrites it.
  static std::string UnreadableKey(const std::string& key);

 private:
  void SaveTimePlay();
  template <class Record>
  void ReadOwnership(const char* key, Record& live);
  // Writes a record, first keeping aside an unreadable value that could not be kept when it was read.
  bool Write(const std::string& key, const std::string& text);
  void Guard(const std::string& key);

  bool unsavedMotor_ = false;      // the last write of the bike list failed
  bool unsavedCharacter_ = false;  // the same for the rider list
  std::set<std::string> guarded_;  // keys holding an unreadable value not yet kept aside
};
