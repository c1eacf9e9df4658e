// The menu as a launch runs it: the splash's services alive on the scripted ad network, the "Character"
// scene played through run scripts, rewarded videos watched to their reward, and the next launch on the
// same stored data.
#include <gtest/gtest.h>

#include "support/script_play.h"
#include "core/config.h"
#include "frontend/character_manager.h"
#include "frontend/ui_menu_controller.h"
#include "frontend/wallet.h"
#include "monetisation/services_fixture.h"
#include "platform/audio.h"
#include "platform/ui.h"

namespace {

using engine::AdFormat;

// Plays the menu scene inside the test process: scripts click buttons by their path, while the
// test stands in for the ad network and sends its events by hand. StartMenu comes first, since it
// loads the services, reports the ads as loaded and only then enters the scene. After a click that
// may ask for an ad, WatchRewardedVideo or CloseAnyInterstitial looks for the request in the
// network's call list and answers it. Results are read from the live wallet, riders and panels and
// from the stored preferences, which outlast a Relaunch.
class MenuWholeGameTest : public testing_support::ServicesFixture {
 protected:
  // A launch on the given stored data: the splash's services, then the menu scene on the same date.
  void StartMenu(std::int32_t coins = 0) {
    // The fixed date keeps whatever depends on the day the same in every run and across a relaunch
    // within a test.
    device().now = engine::LocalDateTime{2026, 3, 5, 12, 0, 0};
    // Without coins the preferences are left alone, so a relaunch finds what the launch before it
    // saved. With coins, FirstTime gets the value a first run leaves behind, and the wallet is
    // written as all earned and none spent: 5000 gives _coin 5000, _totalCoin 5000 and _spendCoin
    // 0.
    if (coins > 0) {
      engine().prefs().SetInt("FirstTime", 1);
      engine().prefs().SetString("MotorGame", "{\"_coin\":" + std::to_string(coins) + ",\"_totalCoin\":" +
                                                  std::to_string(coins) + ",\"_spendCoin\":0,\"_timePlay\":0,"
                                                  "\"_timePlayLevel\":0,\"_iapCount\":0,\"_adsCount\":0}");
    }
    // The splash's services, with the shipped Manager (its default rider and bike lists).
    Load(R"({"objects":[{"template":"services/Manager"},
      {"name":"RemoteConfigControl","components":[{"type":"RemoteConfigControl"}]},
      {"name":"TrackerController","components":[{"type":"TrackerController"}]},
      {"name":"TrackingEvent","components":[{"type":"TrackingEvent"}]},
      {"name":"AdsManager","components":[{"type":"AdsManager"}]}]})", "Splash");
    Step(1);
    ads->FinishInitialization();
    StepSeconds(1.1);
    // Loads are reported by hand, and before the menu opens, so that the first click wanting an ad
    // can find one ready.
    ads->Loaded(AdFormat::Interstitial, kInter);
    ads->Loaded(AdFormat::Interstitial, kStart);
    ads->Loaded(AdFormat::Rewarded, kReward);
    // StartMenu may run again after a relaunch. If the call list starts anew there, a mark kept
    // from before could lie past its end, and the search would begin out of range.
    looked_ = 0;
    ASSERT_TRUE(engine().scenes().LoadSceneNow("Character"));
    Step(2);
    // menu() dereferences this pointer without a check, so it has to be set before a test goes on.
    ASSERT_TRUE(Config::menuController);
  }

  void Play(const std::string& script) { testing_support::PlayScript(engine(), script); }

  // Whether the network was asked to show this unit since the last look.
  bool ShownSinceLastLook(const char* unit) {
    bool shown = std::find(ads->calls.begin() + static_cast<long>(looked_), ads->calls.end(),
                           std::string("Show ") + unit) != ads->calls.end();
    // The mark moves past all calls, not just the matching one. Looking for kInter therefore also
    // uses up a waiting request for kReward, and a later look for kReward would not find it.
    looked_ = ads->calls.size();
    return shown;
  }
  // The player watches the rewarded video the last request showed, to its reward, and closes it.
  void WatchRewardedVideo() {
    ASSERT_TRUE(ShownSinceLastLook(kReward));
    ads->Displayed(AdFormat::Rewarded, kReward);
    ads->Rewarded(kReward);
    ads->Hidden(AdFormat::Rewarded, kReward);
    StepSeconds(0.4);  // the reward step runs 0.3 s of real time after the reward
    // The video just watched is spent, so a new load is reported for the next offer. The rider
    // that needs two videos depends on it.
    ads->Loaded(AdFormat::Rewarded, kReward);
  }
  // Closes an interstitial if the last navigation showed one.
  void CloseAnyInterstitial() {
    if (!ShownSinceLastLook(kInter)) return;
    ads->Displayed(AdFormat::Interstitial, kInter);
    ads->Hidden(AdFormat::Interstitial, kInter);
    Step(2);
    ads->Loaded(AdFormat::Interstitial, kInter);
  }
  size_t looked_ = 0;

  UIMenuController& menu() { return *Config::menuController; }
  CharacterManager& shop() { return *Config::characterManager; }
  bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
  std::string Stored(const char* key) { return engine().prefs().GetString(key); }
};

TEST_F(MenuWholeGameTest, ACoinOfferWithARewardedVideoCreditsItsAmountAsEarnedAndSavesIt) {
  StartMenu();
  Play(R"([{"click": "Canvas/UI7Day/Window/BtnClose"}, {"frames": 2}, {"click": "Canvas/UIMenu/BtnFreeCoin"},
           {"frames": 2}])");
  EXPECT_EQ(Wallet::Balance(), 0) << "nothing before the reward";
  WatchRewardedVideo();
  EXPECT_EQ(Wallet::Balance(), 500);
  // Total and balance both rise from 0 to 500 while the spent amount stays 0, so the reward is
  // booked as income.
  EXPECT_EQ(Manager::database->TotalCoin(), 500);
  EXPECT_EQ(Manager::database->SpendCoin(), 0);
  EXPECT_EQ(menu().txtCash->text, "500");
  EXPECT_NE(Stored("MotorGame").find(R"("_coin":500,"_totalCoin":500)"), std::string::npos) << Stored("MotorGame");
  EXPECT_FALSE(Shown(menu().UIRate)) << "the free-coin offer never opens the rating panel";
}

TEST_F(MenuWholeGameTest, ARiderBoughtWithExactlyItsPriceLeavesNothingAndShowsTheRatingWhileUnrated) {
  for (int rated : {0, 1}) {
    SCOPED_TRACE("Rate Game " + std::to_string(rated));
    engine().prefs().SetInt("Rate Game", rated);
    // 5000 is the rider's full price, so the balance goes from 5000 to 0 and an exact amount has
    // to be enough.
    StartMenu(5000);
    Play(R"([{"click": "Canvas/UI7Day/Window/BtnClose"}, {"frames": 2}, {"click": "Canvas/UIMenu/BtnPlay"},
             {"frames": 2}])");
    CloseAnyInterstitial();
    Play(R"([{"click": "Canvas/UISelectCharacter/BtnRider1"}, {"frames": 2},
             {"click": "Canvas/UISelectCharacter/Info/BtnBuy"}, {"frames": 2}])");
    EXPECT_EQ(Wallet::Balance(), 0);
    EXPECT_TRUE(Manager::instance->dataCharacter.characters.at(1).Active);
    EXPECT_NE(Stored("data_character").find(R"({"currentCharacter":1,)"), std::string::npos);
    EXPECT_NE(Stored("data_character").find(R"({"ID":1,"Reward":0,"Active":true})"), std::string::npos);
    EXPECT_EQ(Shown(menu().UIRate), rated != 1);
    // Relaunching alone keeps the stored data, and with it the bought rider, so the next case
    // would find nothing left to buy if the preferences were not cleared as well.
    Relaunch();
    for (const auto& entry : engine().prefs().Entries()) engine().prefs().DeleteKey(entry.first);  // a new install
  }
}

TEST_F(MenuWholeGameTest, TheGetCoinOfferPaysClosesItselfAndOffersTheRatingWhileUnrated) {
  // 100 coins do not cover this rider, so its buy button leads to the get-coin offer instead of a
  // purchase. The video then adds 1000, which gives the 1100 checked below.
  StartMenu(100);
  Play(R"([{"click": "Canvas/UI7Day/Window/BtnClose"}, {"frames": 2}, {"click": "Canvas/UIMenu/BtnPlay"},
           {"frames": 2}])");
  CloseAnyInterstitial();
  Play(R"([{"click": "Canvas/UISelectCharacter/BtnRider2"}, {"frames": 2},
           {"click": "Canvas/UISelectCharacter/Info/BtnBuy"}, {"frames": 2},
           {"click": "Canvas/UIGetCoin/Window/BtnGetCoin"}, {"frames": 2}])");
  WatchRewardedVideo();
  EXPECT_EQ(Wallet::Balance(), 1100);
  EXPECT_FALSE(Shown(menu().UIGetCoin));
  EXPECT_TRUE(Shown(menu().UIRate));
  EXPECT_FALSE(Manager::instance->dataCharacter.characters.at(2).Active) << "the offer buys nothing by itself";
}

TEST_F(MenuWholeGameTest, ARiderUnlockedByTwoVideosShowsItsProgressAfterTheFirst) {
  StartMenu();
  Play(R"([{"click": "Canvas/UI7Day/Window/BtnClose"}, {"frames": 2}, {"click": "Canvas/UIMenu/BtnPlay"},
           {"frames": 2}])");
  CloseAnyInterstitial();
  Play(R"([{"click": "Canvas/UISelectCharacter/BtnRider3"}, {"frames": 2},
           {"click": "Canvas/UISelectCharacter/Info/BtnReward"}, {"frames": 2}])");
  WatchRewardedVideo();
  EXPECT_EQ(shop().textPriceVideo->text, "1/2");
  EXPECT_FALSE(Manager::instance->dataCharacter.characters.at(3).Active);
  // The second video takes the rider's stored Reward from 1 to 2, which both unlocks and selects
  // it. No coins are involved, as the wallet was started empty.
  Play(R"([{"click": "Canvas/UISelectCharacter/Info/BtnReward"}, {"frames": 2}])");
  WatchRewardedVideo();
  EXPECT_TRUE(Manager::instance->dataCharacter.characters.at(3).Active);
  EXPECT_FALSE(Shown(menu().BtnReward));
  EXPECT_EQ(Manager::instance->dataCharacter.currentCharacter, 3);
  EXPECT_NE(Stored("data_character").find(R"({"ID":3,"Reward":2,"Active":true})"), std::string::npos);
}

TEST_F(MenuWholeGameTest, SwitchingMusicOffIsHeardOnTheNextLaunchFromItsFirstFrame) {
  StartMenu();
  Play(R"([{"click": "Canvas/UI7Day/Window/BtnClose"}, {"frames": 2}, {"click": "Canvas/UIMenu/BtnSetting"},
           {"frames": 2}])");
  CloseAnyInterstitial();
  Play(R"([{"click": "Canvas/UISetting/Window/BtnMusic"}, {"frames": 2}])");
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(engine().prefs().GetInt("Status Music", -1), 0);
  Relaunch();
  // Started without coins, so the stored settings stay as the first launch left them and the mixer
  // levels must come from there.
  StartMenu();
  // Both start values differ from the expected -80 and 0, so a GetFloat that reported success
  // without writing its result would still fail the test.
  float music = 0.0f, effects = -1.0f;
  ASSERT_TRUE(engine::AudioSystem::current().mixer().GetFloat("BGMixer", music));
  ASSERT_TRUE(engine::AudioSystem::current().mixer().GetFloat("SFXMixer", effects));
  EXPECT_EQ(music, -80.0f);
  EXPECT_EQ(effects, 0.0f);
}

TEST_F(MenuWholeGameTest, FiveStarsOpenTheStorePageAfterAFifthOfASecondAndRetireThePrompt) {
  StartMenu();
  // The panel is opened directly, so the test needs no purchase or offer to lead up to it.
  menu().UIRate->SetActive(true);
  Play(R"([{"click": "Canvas/UIRate/Window/Stars/Star5"}, {"wait": 0.1}])");
  EXPECT_TRUE(device().openedUrls.empty());
  // The first wait of 0.1 s is short of the 0.2 s delay, and 0.15 s more makes 0.25 s, just past
  // it.
  Play(R"([{"wait": 0.15}])");
  ASSERT_EQ(device().openedUrls.size(), 1u);
  EXPECT_EQ(device().openedUrls[0], "market://details?id=" + device().applicationId);
  EXPECT_EQ(engine().prefs().GetInt("Rate Game", 0), 1);
  EXPECT_FALSE(Shown(menu().UIRate));
}

}  // namespace
