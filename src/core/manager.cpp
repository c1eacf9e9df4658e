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

// Keeps a value that could not be read under a key of its own, exactly as stored (text, number or blob), never
// over an earlier kept copy. False when the copy could not be written: then the original must not be replaced.
bool KeepUnreadable(const std::string& key) {
  std::string side = Manager::UnreadableKey(key);
  for (int n = 2; Prefs::HasKey(side); ++n) side = Manager::UnreadableKey(key) + "." + std::to_string(n);
  if (!Prefs::CopyEntry(key, side)) {
    engine::Log("Manager: the stored \"" + key + "\" could not be read nor kept aside; it is left as it is");
    return false;
  }
  engine::Log("Manager: the stored \"" + key + "\" could not be read; it is kept as \"" + side +
              "\" and the game goes on with the defaults");
  return true;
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
    // "FirstTime" alone may be what a damaged store lost: the first run writes only the records that are absent.
    for (const char* key : {Constant::DATABASE, kDataMotor, kDataCharacter})
      if (Prefs::HasKey(key)) engine::Log(std::string("Manager: first run, but \"") + key + "\" is stored; it is kept");
    Prefs::SetInt(kFirstTime, 1);
    if (Prefs::KindOf(Constant::DATABASE) == engine::PrefKind::Absent) {
      database = Database();
      SaveData();
    }
  }
  ReadData();
  ReadDataCharacter();
  ReadDataMotor();
}

void Manager::SaveData() {
  if (!database) return;
  // Records whose write failed since are retried at every save point until they reach storage.
  if (unsavedMotor_) SaveDataMotor();
  if (unsavedCharacter_) SaveDataCharacter();
  if (!Write(Constant::DATABASE, engine::ToJson(*database)))
    engine::Log("Manager: the wallet was not saved; it is tried again at the next save");
}

void Manager::ReadData() {
  // An absent or unreadable wallet must not crash the game nor be overwritten unseen.
  switch (Prefs::KindOf(Constant::DATABASE)) {
    case engine::PrefKind::Absent: engine::Log("Manager: no stored wallet; starting from an empty one"); break;
    case engine::PrefKind::Text:
      if (auto parsed = engine::FromJson<Database>(Prefs::GetString(Constant::DATABASE, ""))) {
        database = *parsed;
        return;
      }
      [[fallthrough]];
    default: Guard(Constant::DATABASE);
  }
  database = Database();
}

void Manager::SaveDataMotor() {
  unsavedMotor_ = !Write(kDataMotor, engine::ToJson(dataMotor));
  if (unsavedMotor_) engine::Log("Manager: the bike list was not saved; it is tried again at the next save");
}

void Manager::SaveDataCharacter() {
  unsavedCharacter_ = !Write(kDataCharacter, engine::ToJson(dataCharacter));
  if (unsavedCharacter_) engine::Log("Manager: the rider list was not saved; it is tried again at the next save");
}

bool Manager::Write(const std::string& key, const std::string& text) {
  if (guarded_.count(key) && !KeepUnreadable(key)) return false;
  guarded_.erase(key);
  return Prefs::SetString(key, text);
}

void Manager::Guard(const std::string& key) {
  if (!KeepUnreadable(key)) guarded_.insert(key);
}

// An absent list is stored from the shipped one; an unreadable one is kept aside and replaced by it. A stored
// list is fitted to the shipped catalogue in memory only: storage changes when the game next saves the list.
template <class Record>
void Manager::ReadOwnership(const char* key, Record& live) {
  switch (Prefs::KindOf(key)) {
    case engine::PrefKind::Absent: break;
    case engine::PrefKind::Text:
      if (auto parsed = engine::FromJson<Record>(Prefs::GetString(key, ""))) {
        parsed->FitTo(live);
        live = std::move(*parsed);
        return;
      }
      [[fallthrough]];
    default: Guard(key);
  }
  bool saved = Write(key, engine::ToJson(live));
  if (!saved) engine::Log(std::string("Manager: \"") + key + "\" was not saved; it is tried again at the next save");
  (key == std::string(kDataMotor) ? unsavedMotor_ : unsavedCharacter_) = !saved;
}

void Manager::ReadDataMotor() { ReadOwnership(kDataMotor, dataMotor); }
void Manager::ReadDataCharacter() { ReadOwnership(kDataCharacter, dataCharacter); }

void Manager::OnApplicationPause(bool paused) {
  // Only the run's Manager keeps the wallet: a copy from a reloaded scene would add the played time again.
  if (!paused || instance.get() != this) return;
  SaveData();
  float now = engine::Time::time();
  if (database) database->_timePlay += static_cast<std::int32_t>(now - lastTimePlay);
  lastTimePlay = now;
}

void Manager::OnApplicationQuit() {
  if (instance.get() == this) SaveData();
}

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
