/*
 * Ties the stored level index to the scene's child objects and drives the end of a ride. InitLevel
 * fills the list for _Mode and LoadLevel indexes that list, so they run in that order; LoadLevel
 * also keeps the level that updateReward and the completion read later. CompletedLevel starts a
 * chain of delayed calls: the mode's completion after 2 s, then the home and next buttons 3 s
 * after that. The HUD and tracking objects come from globals that may be null, and a step skips
 * what is absent.
 */
#include "ride/level_free_manager.h"

#include <string>

#include "core/config.h"
#include "core/constant.h"
#include "core/game_configration.h"
#include "core/manager.h"
#include "monetisation/tracking_event.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "ride/ui_game_manager.h"

// Invoke below passes some of these names as strings, so renaming a method means changing both
// places.
void LevelFreeManager::Describe(engine::FieldTable<LevelFreeManager>& fields) {
  fields.field("_Mode", &LevelFreeManager::_Mode)
      .method("InitLevel", &LevelFreeManager::InitLevel)
      .method("LoadLevel", &LevelFreeManager::LoadLevel)
      .method("CompletedLevel", &LevelFreeManager::CompletedLevel)
      .method("CompeleteFree", &LevelFreeManager::CompeleteFree)
      .method("CompeleteStunt", &LevelFreeManager::CompeleteStunt)
      .method("updateReward", &LevelFreeManager::updateReward)
      .method("EnableHomevsNext", &LevelFreeManager::EnableHomevsNext);
}

namespace {
void LogEvent(const std::string& name) {
  if (Manager::instance) Manager::instance->LogEventAnalytics(name);
}
}  // namespace

// RideProgress reaches the levels through this pointer, so it has to be set before a ride can
// begin.
void LevelFreeManager::Awake() { Config::levelManager = this; }

void LevelFreeManager::InitLevel() {
  std::vector<engine::Ref<Itemlevel>>* list = nullptr;
  if (_Mode == MODE::FreeMode) list = &listLevel;
  if (_Mode == MODE::StuntMode) list = &ListLevelStunt;
  if (!list) return;
  // Clearing first lets the method run again without listing a level twice.
  list->clear();
  for (engine::Transform* child : transform().children()) {
    // Children without an Itemlevel are passed over, so an index counts levels, not children: with
    // level, lamp, level, the second level has index 1.
    if (auto* level = child->gameObject().GetComponent<Itemlevel>()) list->push_back(level);
  }
}

void LevelFreeManager::LoadLevel() {
  const bool free = _Mode == MODE::FreeMode;
  if (!free && _Mode != MODE::StuntMode) return;
  const int i = free ? GameConfigration::CurrentLevelFree() : GameConfigration::CurrentLevelStunt();
  auto& list = free ? listLevel : ListLevelStunt;
  // The range is tested before the entry itself, which may only be read once i lies inside the
  // list.
  if (i < 0 || i >= static_cast<int>(list.size()) || !list[static_cast<size_t>(i)]) {
    // Stored progress that points past the scene's levels (an older or edited store): no level to ride.
    engine::Log("LevelFreeManager: stored level " + std::to_string(i) + " is not one of the " +
                std::to_string(list.size()) + " levels of this scene");
    return;
  }
  Itemlevel* level = list[static_cast<size_t>(i)].get();
  (free ? itemlevelFree : itemLevelStunt) = level;
  level->gameObject().SetActive(true);
  LogEvent(std::string(Constant::STARTLEVEL) + level->TextForm());
}

Itemlevel* LevelFreeManager::CurrentItemlevel() const {
  if (_Mode == MODE::FreeMode) return itemlevelFree.get();
  if (_Mode == MODE::StuntMode) return itemLevelStunt.get();
  return nullptr;
}

int LevelFreeManager::CurrentIndex() const {
  if (_Mode == MODE::FreeMode) return GameConfigration::CurrentLevelFree();
  if (_Mode == MODE::StuntMode) return GameConfigration::CurrentLevelStunt();
  return -1;
}

// Each call schedules its own completion, as a second finish contact would.
void LevelFreeManager::CompletedLevel() {
  if (_Mode == MODE::FreeMode) Invoke("CompeleteFree", 2.0f);
  if (_Mode == MODE::StuntMode) Invoke("CompeleteStunt", 2.0f);
}

void LevelFreeManager::CompeleteFree() { Compelete(true); }
void LevelFreeManager::CompeleteStunt() { Compelete(false); }

void LevelFreeManager::Compelete(bool free) {
  if (free) {
    GameConfigration::CheckLevelUnlockFree();
  } else {
    GameConfigration::CheckLevelUnlockStunt();
  }
  updateReward();
  const int index = free ? GameConfigration::CurrentLevelFree() : GameConfigration::CurrentLevelStunt();
  UIGameManager* ui = Config::uiGameManager.get();
  if (ui) {
    if (UIGameManager::checkRate(index) && ui->UIRate) {
      // An absent key reads as 0, so the panel shows until the stored value is 1; from then on
      // this same call switches it off.
      ui->UIRate->SetActive(engine::Prefs::GetInt(Constant::RATE5, 0) != 1);
    }
    if (ui->UIWin) ui->UIWin->SetActive(true);
  }
  // Scheduled even without a HUD, since EnableHomevsNext looks it up again and returns when there
  // is none.
  Invoke("EnableHomevsNext", 3.0f);
  if (TrackingEvent* funnel = TrackingEvent::instance.get()) {
    if (free) {
      // The index is 0-based and the funnel gets it 1-based: index 0 is counted as level 1.
      funnel->CountLevelFree(index + 1);
    } else {
      funnel->CountLevelStunt(index + 1);
    }
  }
  Itemlevel* level = free ? itemlevelFree.get() : itemLevelStunt.get();
  if (level) LogEvent(std::string(Constant::STARTLEVEL) + level->TextForm());
}

void LevelFreeManager::updateReward() {
  Itemlevel* level = CurrentItemlevel();
  UIGameManager* ui = Config::uiGameManager.get();
  if (!level || !ui) return;
  if (ui->textReward) ui->textReward->text = std::to_string(level->informationLevel.CoinBonus);
  if (ui->textCoin) ui->textCoin->text = std::to_string(level->informationLevel.Coin);
}

void LevelFreeManager::EnableHomevsNext() {
  UIGameManager* ui = Config::uiGameManager.get();
  if (!ui) return;
  if (ui->BtnHome) ui->BtnHome->SetActive(true);
  if (ui->BtnNext) ui->BtnNext->SetActive(true);
}
