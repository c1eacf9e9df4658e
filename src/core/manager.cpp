// The Manager: load sequence on its first frame, the wallet saved on the way to the background and at quit,
// ownership records saved by whoever changes them.
#include "core/manager.h"

#include "core/constant.h"
#include "core/game_configration.h"
#include "platform/analytics.h"
#include "platform/component_registry.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/json_record.h"
#include "platform/prefs.h"
#include "platform/scenes.h"

using engine::Prefs;

void Manager::Describe(engine::FieldTable<Manager>& fields) {
  fields.field("dataMotor", &Manager::dataMotor)
      .field("dataCharacter", &Manager::dataCharacter)
      .field("MaxlevelFreeMode", &Manager::MaxlevelFreeMode)
      .field("MaxlevelStuntMode", &Manager::MaxlevelStuntMode)
      .field("ActiveLevel", &Manager::ActiveLevel)
      .method("SaveData", &Manager::SaveData)
      .method("SaveDataMotor", &Manager::SaveDataMotor)
      .method("SaveDataCharacter", &Manager::SaveDataCharacter)
      .method("ShowMessage", &Manager::ShowMessage)
      .method("LogEventAnalytics", &Manager::LogEventAnalytics)
      .method("UnActicve", &Manager::UnActicve)
      .method("LoadScene", &Manager::LoadScene);
}

namespace {

constexpr const char* kFirstTime = "FirstTime";
constexpr const char* kDataMotor = "data_Motor";
constexpr const char* kDataCharacter = "data_character";

// Keeps text that could not be read under a key of its own, never over an earlier kept copy.
void KeepUnreadable(const std::string& key, const std::string& text) {
  std::string side = Manager::UnreadableKey(key);
  for (int n = 2; Prefs::HasKey(side); ++n) side = Manager::UnreadableKey(key) + "." + std::to_string(n);
  Prefs::SetString(side, text);
  engine::Log("Manager: the stored \"" + key + "\" could not be read; it is kept as \"" + side +
              "\" and the game goes on with the defaults");
}

}  // namespace

std::string Manager::UnreadableKey(const std::string& key) { return key + ".unreadable"; }

void Manager::Awake() {
  if (!instance) {
    instance = this;
    // A new run's first Manager: the wallet in memory belongs to the run, not to an earlier one.
    database.reset();
    engine::DontDestroyOnLoad(&gameObject());
  }
  if (ActiveLevel) {
    GameConfigration::SetCurrentLevelFree(MaxlevelFreeMode);
    GameConfigration::SetCurrentLevelStunt(MaxlevelStuntMode);
  }
  engine::Time::setTargetFrameRate(60);
}

void Manager::Start() {
  // The load sequence belongs to the run's one Manager: a later copy re-reading storage would throw away
  // the coins gained since the last save.
  if (instance.get() != this) return;
  if (!Prefs::HasKey(kFirstTime)) {
    Prefs::SetInt(kFirstTime, 1);
    database = Database();
    SaveData();
  }
  ReadData();
  ReadDataCharacter();
  ReadDataMotor();
}

void Manager::SaveData() {
  if (!database) return;
  Prefs::SetString(Constant::DATABASE, engine::ToJson(*database));
}

void Manager::ReadData() {
  std::string text = Prefs::GetString(Constant::DATABASE, "");
  if (auto parsed = engine::FromJson<Database>(text)) {
    database = *parsed;
    return;
  }
  // An absent or unreadable wallet must not crash the game nor be overwritten unseen.
  if (!text.empty()) {
    KeepUnreadable(Constant::DATABASE, text);
  } else {
    engine::Log("Manager: no stored wallet; starting from an empty one");
  }
  database = Database();
}

void Manager::SaveDataMotor() { Prefs::SetString(kDataMotor, engine::ToJson(dataMotor)); }
void Manager::SaveDataCharacter() { Prefs::SetString(kDataCharacter, engine::ToJson(dataCharacter)); }

// An absent list is stored from the shipped one; an unreadable one is kept aside and replaced by it.
template <class Record>
static void ReadOwnership(const char* key, Record& live) {
  if (Prefs::HasKey(key)) {
    std::string text = Prefs::GetString(key, "");
    if (auto parsed = engine::FromJson<Record>(text)) {
      live = *parsed;
      return;
    }
    KeepUnreadable(key, text);
  }
  Prefs::SetString(key, engine::ToJson(live));
}

void Manager::ReadDataMotor() { ReadOwnership(kDataMotor, dataMotor); }
void Manager::ReadDataCharacter() { ReadOwnership(kDataCharacter, dataCharacter); }

void Manager::OnApplicationPause(bool paused) {
  if (!paused) return;
  SaveData();
  float now = engine::Time::time();
  if (database) database->_timePlay += static_cast<std::int32_t>(now - lastTimePlay);
  lastTimePlay = now;
}

void Manager::OnApplicationQuit() { SaveData(); }

void Manager::ShowMessage(const std::string& msg) {
  auto& engine = engine::Engine::current();
  engine.device().ShowToast(msg, engine.clock().realtimeSinceStartup());
}

void Manager::LogEventAnalytics(const std::string& value) {
  if (!analyticsIsReady) return;  // dropped, not queued
  engine::Analytics::LogEvent(value);
}

void Manager::UnActicve(engine::GameObject* object) {
  if (object) object->SetActive(false);
}

void Manager::LoadScene(const std::string& Name) { engine::Scenes::LoadScene(Name); }

void Manager::SaveTimePlay() {
  float now = engine::Time::time();
  std::int32_t total = Prefs::GetInt(Constant::USER_TIME_PLAY, 0) + static_cast<std::int32_t>(now - startTimePlay);
  timePlay = total;
  Prefs::SetInt(Constant::USER_TIME_PLAY, total);
  startTimePlay = static_cast<std::int32_t>(now);
  engine::Log("TimePLay :" + std::to_string(total));
  engine::Analytics::SetUserProperty(Constant::USER_TIME_PLAY, std::to_string(total));
}
