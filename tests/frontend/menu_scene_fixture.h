// The real menu scene ("Character") in a headless Engine with in-memory stores, a scripted device whose
// date the test sets, and launches that keep the store, as a player's next start of the game would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/manager.h"
#include "frontend/character_manager.h"
#include "frontend/ui_login7_day.h"
#include "frontend/ui_menu_controller.h"
#include "frontend/wallet.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "support/scene_fixture.h"
#include "support/script_play.h"

namespace menu_testing {

class MenuSceneTest : public testing_support::SceneFixture {
 protected:
  engine::PrefStore& prefs() { return engine().prefs(); }

  void SetNow(int year, int month, int day, int hour = 12, int minute = 0) {
    device().now = engine::LocalDateTime{year, month, day, hour, minute, 0};
  }

  // Opens the menu scene and runs its first frames (the load sequence and every Start).
  void Open() {
    ASSERT_TRUE(engine().scenes().LoadSceneNow("Character"));
    Step(2);
    ASSERT_TRUE(Config::menuController);
  }

  // A new start of the program on the same store and the same date.
  void Relaunch() {
    auto kept = prefs().Entries();
    engine::LocalDateTime now = device().now;
    Restart();
    auto store = std::make_unique<engine::MemoryPrefStore>();
    for (const auto& [key, value] : kept)
      std::visit([&, k = key](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::int32_t>) store->SetInt(k, v);
        else if constexpr (std::is_same_v<V, float>) store->SetFloat(k, v);
        else store->SetString(k, v);
      }, value);
    engine().SetPrefs(std::move(store));
    device().now = now;
  }

  // A stored wallet of this many coins, read by the next Open.
  void StoreCoins(std::int32_t coins) {
    prefs().SetInt("FirstTime", 1);
    prefs().SetString("MotorGame", "{\"_coin\":" + std::to_string(coins) + ",\"_totalCoin\":" + std::to_string(coins) +
                                       ",\"_spendCoin\":0,\"_timePlay\":0,\"_timePlayLevel\":0,\"_iapCount\":0,\"_adsCount\":0}");
  }

  // The login state as of a menu start on the date now set.
  void StoreLogin(std::int32_t count, bool claimed, const std::string& lastDay) {
    prefs().SetInt("count_login", count);
    prefs().SetInt("login_7_claimed", claimed ? 1 : 0);
    prefs().SetString("last_day_play", lastDay);
  }

  UIMenuController& menu() { return *Config::menuController; }
  CharacterManager& shop() { return *Config::characterManager; }
  UILogin7Day& login() { return *UILogin7Day::instance; }
  Manager& manager() { return *Manager::instance; }

  static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }
  static bool Shown(engine::GameObject* object) { return object && object->activeInHierarchy(); }

  void Click(const std::string& path) {
    std::string why;
    ASSERT_TRUE(engine::ui::Click(path, &why)) << path << ": " << why;
  }

  bool ToastShown(const std::string& text) {
    for (const auto& toast : device().toasts())
      if (toast.text == text) return true;
    return false;
  }

  static std::int32_t Coins() { return Wallet::Balance(); }

  // Plays a run script (the --script steps) to its end, as the program would.
  void Play(const std::string& script) { testing_support::PlayScript(engine(), script); }
};

}  // namespace menu_testing
