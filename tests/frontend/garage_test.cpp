// The garage's stands, purchases, video unlocks, level selection and view switching, on the real "Motor"
// scene with a stored player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bike/bike_control.h"
#include "bike/police_lights.h"
#include "core/game_configration.h"
#include "frontend/garage_scene_fixture.h"
#include "frontend/loading.h"
#include "ride/gameplay_manager.h"

namespace garage_testing {
namespace {

// Runs the garage on a stored player: the coins and bikes are written first, Open loads the scene
// from them, and Enter and Leave report the rider at a stand. Buttons, texts, wallet and stored
// bike list are then checked against that stand. A stand's id is also its bike's index in the
// stored list. Tests that earn videos call Launch before Open, and table tests end each case with
// NextLaunch so that the next one loads its own player.
class GarageTest : public GarageSceneTest {};

TEST_F(GarageTest, StandButtonsFollowOwnershipAndPrices) {
  struct Case {
    bool owned;
    int coins, videos;
    bool buy, reward;
  };
  // A price of 0 means the bike is not offered that way: 1500 coins and 0 videos shows buy alone,
  // 0 and 3 shows the video alone, 0 and 0 shows neither. Owning the bike hides both, whatever the
  // prices.
  const std::vector<Case> cases = {
      {true, 1500, 3, false, false}, {false, 1500, 0, true, false}, {false, 0, 3, false, true},
      {false, 1500, 3, true, true},  {false, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "owned " << c.owned << " coins " << c.coins << " videos " << c.videos);
    // The player has no coins in any row, so the buy button follows the price and not what the
    // player can afford.
    StorePlayer(0, c.owned ? std::initializer_list<int>{1} : std::initializer_list<int>{});
    Open();
    PickMotor& stand = Stand(1);
    // The prices are replaced before the rider arrives, because the buttons and texts are expected
    // to be filled in on entering.
    stand.PriceToUnlock = c.coins;
    stand.PriceReward = c.videos;
    EXPECT_FALSE(Shown(ui().BtnPlay)) << "no buttons before the rider is at a stand";
    Enter(1);
    EXPECT_TRUE(Shown(ui().BtnPlay));
    EXPECT_EQ(Shown(ui().BtnBuy), c.buy);
    EXPECT_EQ(Shown(ui().BtnReward), c.reward);
    EXPECT_EQ(ui().txtCoin->text, std::to_string(c.coins));
    EXPECT_EQ(ui().txtReward->text, "0/" + std::to_string(c.videos));
    Leave(1);
    EXPECT_FALSE(Shown(ui().BtnPlay) || Shown(ui().BtnBuy) || Shown(ui().BtnReward));
    EXPECT_EQ(Config::_StatePlayer, STATEPLAYER::Getoutmotor);
    NextLaunch();
  }
}

TEST_F(GarageTest, PlayOnABikeNobodyCanBuyOnlyLogsLock) {
  StorePlayer(5000);
  Open();
  Stand(3).PriceToUnlock = 0;
  Stand(3).PriceReward = 0;
  Enter(3);  // not owned, and neither for coins nor for videos
  // The play button is shown even at a stand whose bike is not owned, so the refusal has to come
  // from this handler. It leaves the garage view up and the current bike at 0.
  ui().OnClickPlayGame();
  EXPECT_TRUE(Logged("LOCK!"));
  EXPECT_FALSE(Shown(ui().UISelectLevel));
  EXPECT_TRUE(Shown(ui().UIController));
  EXPECT_EQ(Config::_StateSceneMotor, StateSceneMotor::Home);
  EXPECT_EQ(data().dataMotor.currentMotor, 0);
}

TEST_F(GarageTest, BuyingNeedsTheWholePriceAndNeverChargesTwice) {
  struct Case {
    int coins;
    bool bought;
    int left;
  };
  // At a price of 1500, exactly 1500 is enough and leaves 0, while 1499 is one short and stays
  // untouched. 4000 leaves 2500; a second charge would show as 1000.
  for (const Case& c : std::vector<Case>{{1500, true, 0}, {1499, false, 1499}, {4000, true, 2500}}) {
    SCOPED_TRACE(c.coins);
    StorePlayer(c.coins);
    Open();
    Enter(1);  // 1500 coins or 3 videos
    garage().UnlockByCoin();
    garage().UnlockByCoin();  // a double press
    EXPECT_EQ(Wallet::Balance(), c.left);
    EXPECT_EQ(ui().txtCash->text, std::to_string(c.left));
    EXPECT_EQ(data().dataMotor.motos[1].Active, c.bought);
    EXPECT_EQ(Shown(ui().UIGetCoin), !c.bought);
    EXPECT_EQ(ToastShown("Buy Successful!"), c.bought);
    EXPECT_EQ(Shown(ui().BtnBuy), !c.bought);
    // Buying with coins also makes the bike the current one and stores that, unlike an unlock by
    // video.
    EXPECT_EQ(data().dataMotor.currentMotor, c.bought ? 1 : 0);
    EXPECT_EQ(StoredBikes().find("\"currentMotor\":1") != std::string::npos, c.bought) << StoredBikes();
    NextLaunch();
  }
}

TEST_F(GarageTest, TheCoinOfferPaysOnlyForAnEarnedVideoAndThenTheBikeCanBeBought) {
  StorePlayer(600);
  Launch();
  Open();
  Enter(1);  // 1500 coins
  Click("Canvas/UIController/BtnBuy");
  ASSERT_TRUE(Shown(ui().UIGetCoin));
  Click("Canvas/UIGetCoin/Window/BtnGetCoin");
  // Only the closing is reported, with no Rewarded before it, so nothing is paid and the offer
  // stays open for another try.
  ads->Hidden(engine::AdFormat::Rewarded, kReward);  // closed before the reward
  StepSeconds(0.5);
  // Makes a video available again for the second click; WatchVideo does this itself at its end.
  ads->ready.push_back(kReward);
  EXPECT_EQ(Wallet::Balance(), 600);
  EXPECT_TRUE(Shown(ui().UIGetCoin));
  Click("Canvas/UIGetCoin/Window/BtnGetCoin");
  WatchVideo();
  // The offer pays 1000: 600 becomes 1600, and the purchase at 1500 below leaves 100.
  EXPECT_EQ(Wallet::Balance(), 1600);
  EXPECT_EQ(ui().txtCash->text, "1600");
  EXPECT_FALSE(Shown(ui().UIGetCoin));
  EXPECT_TRUE(Shown(ui().UIRate)) << "the rating prompt follows a paid offer while the game is not rated";
  Click("Canvas/UIRate/Window/BtnLater");
  Step(2);
  garage().UnlockByCoin();
  EXPECT_EQ(Wallet::Balance(), 100);
  EXPECT_TRUE(data().dataMotor.motos[1].Active);
}

TEST_F(GarageTest, SettingsOpenFromTheTopBarAndEscapeClosesThePopUpBeforeGoingBack) {
  StorePlayer(0);
  Open();
  Click("Canvas/TopBar/BtnSetting");
  ASSERT_TRUE(Shown(ui().UISetting));
  // The two frames after the key leave time for a scene change to happen, so a wrong step back to
  // the menu would be seen.
  Play(R"([{"press": "Escape"}, {"frames": 2}])");
  EXPECT_FALSE(Shown(ui().UISetting));
  EXPECT_EQ(Scene(), "Motor") << "the first Escape only closed the pop-up";
}

TEST_F(GarageTest, ThreeVideosUnlockTheBikeOfTheStandTheyWereAskedAtAndKeepTheCurrentBike) {
  // No coins, and bike 2 both owned and current, so a change of the current bike to 1 would show
  // at the end.
  StorePlayer(0, {2}, 2);
  Launch();
  Open();
  Enter(1);  // three videos
  for (int watched = 1; watched <= 2; ++watched) {
    garage().UnlockByVideo();
    WatchVideo();
    EXPECT_EQ(ui().txtReward->text, std::to_string(watched) + "/3");
    EXPECT_NE(StoredBikes().find("\"Reward\":" + std::to_string(watched)), std::string::npos) << "saved at once";
  }
  EXPECT_TRUE(Shown(ui().BtnReward));
  // The third is asked for here and earned after the rider has walked on to the next stand.
  garage().UnlockByVideo();
  Leave(1);
  Enter(2);
  // CurrentMotor is 2 by now, yet the reward belongs to bike 1. The bike has to be fixed when the
  // video is asked for, not looked up when the reward arrives.
  WatchVideo();
  EXPECT_TRUE(data().dataMotor.motos[1].Active);
  EXPECT_EQ(data().dataMotor.motos[1].Reward, 3);
  EXPECT_EQ(data().dataMotor.motos[2].Reward, 0);
  EXPECT_TRUE(ToastShown("Buy Successful!"));
  EXPECT_EQ(data().dataMotor.currentMotor, 2) << "an unlock by video does not change the bike ridden";
  EXPECT_EQ(ui().txtReward->text, "0/0") << "the stand on show keeps its own texts";
  Leave(2);
  Enter(1);
  EXPECT_FALSE(Shown(ui().BtnBuy) || Shown(ui().BtnReward));
  garage().UnlockByVideo();  // owned: no video is asked for
  // The network reports a reward although none was asked for; it must not raise the count past 3.
  WatchVideo();
  EXPECT_EQ(data().dataMotor.motos[1].Reward, 3);
}

TEST_F(GarageTest, LevelButtonsUnlockOneLevelPastTheClearedOnes) {
  struct Case {
    int cleared, current;
    std::string currentIcon;  // "" when no button is marked current
  };
  // With 2 cleared, indexes 0 to 2 are open and 3 to 7 locked. The current level gets the star
  // even if it is already cleared, as index 0 is in the second row; with all 8 cleared it gets the
  // check instead. 12 and -1 lie outside 0 to 7, so no button is marked.
  const std::vector<Case> cases = {{2, 2, "star"}, {2, 0, "star"}, {8, 5, "check"}, {2, 12, ""}, {0, -1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cleared " << c.cleared << " current " << c.current);
    StorePlayer(0);
    engine().prefs().SetInt("LevelClearFree", c.cleared);
    engine().prefs().SetInt("CurrentLevelFree", c.current);
    Open();
    int stars = 0;
    for (int k = 0; k < 8; ++k) {
      engine::GameObject* button = ui().LevelButtonFree[static_cast<size_t>(k)].get();
      ASSERT_NE(button, nullptr);
      const std::string icon = button->transform().Find("Icon")->gameObject().GetComponent<engine::Image>()->sprite.name;
      // The number cleared is also the index of the next level, hence the "or equal". With 8
      // cleared there is no ninth button to open.
      EXPECT_EQ(button->GetComponent<engine::Button>()->interactable, k <= c.cleared) << k;
      if (k > c.cleared) {
        EXPECT_EQ(icon, "lock") << k;
      } else if (k == c.current && !c.currentIcon.empty()) {
        EXPECT_EQ(icon, c.currentIcon);
      } else {
        EXPECT_EQ(icon, "unlock") << k;
      }
      stars += icon == "star" || icon == "check";
    }
    EXPECT_EQ(stars, c.currentIcon.empty() ? 0 : 1);
    // A stored level outside the list is reported in the log and otherwise tolerated: the open and
    // locked buttons come out as usual.
    bool logged = false;
    for (const auto& line : device().logLines) logged |= line.find("is not one of its 8 levels") != std::string::npos;
    EXPECT_EQ(logged, c.currentIcon.empty());
    NextLaunch();
  }
}

TEST_F(GarageTest, PlayThenTheStuntTabsSecondLevelStoresItAndLoadsTheStuntRide) {
  StorePlayer(0, {2});
  // One cleared stunt level opens indexes 0 and 1, so Level2 can be clicked. Its index, 1, is what
  // gets stored as the current level.
  engine().prefs().SetInt("LevelClearStunt", 1);
  Open();
  Enter(2);
  ui().OnClickPlayGame();
  EXPECT_EQ(data().dataMotor.currentMotor, 2);
  EXPECT_NE(StoredBikes().find("\"currentMotor\":2"), std::string::npos) << "the bike chosen survives a restart";
  ASSERT_TRUE(Shown(ui().UISelectLevel));
  EXPECT_EQ(Config::_States, STATES::GaraMotor);
  Click("Canvas/UISelectLevel/TabStunt");
  EXPECT_EQ(Config::_Mode, MODE::StuntMode);
  EXPECT_FALSE(Shown(ui().UIContenLevel[0]));
  EXPECT_TRUE(Shown(ui().UIContenLevel[1]));
  Click("Canvas/UISelectLevel/StuntLevels/Level2");
  EXPECT_EQ(GameConfigration::CurrentLevelStunt(), 1);
  EXPECT_EQ(engine().prefs().GetInt("CurrentLevelStunt"), 1);
  ASSERT_TRUE(Shown(ui().UILoading));
  // The loading panel stays up for a while before the ride opens. The wait ends as soon as the
  // scene changes and gives up after 600 frames.
  for (int frame = 0; frame < 600 && Scene() != "Stuntmode"; ++frame) Step();
  EXPECT_EQ(Scene(), "Stuntmode");
}

// A player stored before the police bike came has four bikes in the list: the fifth is added unowned, its
// stand sells it, and the ride it opens is on the police bike with its light bar.
TEST_F(GarageTest, AnEarlierPlayerCanBuyThePoliceBikeAndRideIt) {
  // StorePlayer writes ids 0 to 3 only, which makes this the four-bike list. The 8000 coins match
  // the price exactly, so the purchase leaves 0.
  StorePlayer(8000, {3});
  Open();
  ASSERT_EQ(data().dataMotor.motos.size(), 5u);
  EXPECT_FALSE(data().dataMotor.motos[4].Active);
  EXPECT_TRUE(data().dataMotor.motos[3].Active) << "what was owned stays owned";
  EXPECT_EQ(Stand(4).ID, 4);
  Enter(4);
  ASSERT_TRUE(Shown(ui().BtnBuy));
  EXPECT_EQ(ui().txtCoin->text, "8000");
  EXPECT_TRUE(Shown(ui().BtnReward));
  garage().UnlockByCoin();
  EXPECT_EQ(Wallet::Balance(), 0);
  EXPECT_TRUE(data().dataMotor.motos[4].Active);
  EXPECT_NE(StoredBikes().find("{\"ID\":4,\"Reward\":0,\"Active\":true}"), std::string::npos) << StoredBikes();
  ui().OnClickPlayGame();
  Click("Canvas/UISelectLevel/TabFree");
  Click("Canvas/UISelectLevel/FreeLevels/Level1");
  for (int frame = 0; frame < 600 && Scene() != "Freemode"; ++frame) Step();
  ASSERT_EQ(Scene(), "Freemode");
  Step(3);
  ASSERT_TRUE(Config::gameplayManager);
  EXPECT_EQ(Config::gameplayManager->bikeControll.size(), data().dataMotor.motos.size())
      << "one bike template per entry of the shipped list";
  auto bars = engine().world().FindObjectsOfType<PoliceLights>();
  ASSERT_EQ(bars.size(), 1u) << "the ride is on the police bike";
  EXPECT_TRUE(bars.front()->gameObject().GetComponent<BikeControl>());
}

TEST_F(GarageTest, BackGoesFromTheLevelsToTheGarageAndFromTheGarageToTheMenu) {
  StorePlayer(0);
  Open();
  // Bike 0 is owned from the start, so play opens the levels without a purchase.
  Enter(0);
  ui().OnClickPlayGame();
  EXPECT_EQ(ui().TextBtn->text, "MODE SELECTION");
  EXPECT_FALSE(Shown(ui().Garage) || Shown(ui().Player) || Shown(ui().UIController));
  EXPECT_EQ(ui().BtnBack->sprite.name, "arrow_left");
  // One button serves both views. From the levels it brings the garage objects back at once, with
  // no frame stepped in between; from the garage the second press loads the menu scene.
  Click("Canvas/TopBar/BtnBack");
  EXPECT_EQ(ui().TextBtn->text, "HOME");
  EXPECT_TRUE(Shown(ui().Garage) && Shown(ui().Player) && Shown(ui().UIController));
  EXPECT_FALSE(Shown(ui().UISelectLevel));
  EXPECT_EQ(ui().BtnBack->sprite.name, "home");
  Click("Canvas/TopBar/BtnBack");
  Step(2);
  EXPECT_EQ(Scene(), "Character");
}

TEST_F(GarageTest, OverlappingZonesListEachStandOnceAndLeavingTheOneInUseOffersTheOther) {
  StorePlayer(0);
  Open();
  Enter(1);
  Enter(2);
  Enter(1);  // a zone reporting twice
  ASSERT_EQ(rider().availableInteractiveObjects.size(), 2u);
  EXPECT_EQ(rider().CurrentMotor, 1) << "the first entered stays the one in use";
  EXPECT_TRUE(Shown(ui().BtnReward));
  // Leaving has to refill the buttons and texts for the stand that takes over, or stand 1's video
  // button would stay up beside stand 2's price of 3000.
  Leave(1);
  EXPECT_EQ(rider().CurrentMotor, 2);
  EXPECT_TRUE(Shown(ui().BtnPlay) && Shown(ui().BtnBuy));
  EXPECT_FALSE(Shown(ui().BtnReward)) << "stand 2 sells for coins only";
  EXPECT_EQ(ui().txtCoin->text, "3000");
  Leave(2);
  EXPECT_TRUE(rider().availableInteractiveObjects.empty());
  EXPECT_FALSE(Shown(ui().BtnPlay));
}

TEST_F(GarageTest, TheJoystickWalksTheRiderIntoAStandAndSwitchingItOffAndOnListsTheStandOnce) {
  StorePlayer(0);
  Open();
  engine::Joystick& stick = *garage().LeftJoystick;
  engine::Vec3 start = garage().placedRider->transform().position();
  // Up and a little left: towards stand 1, behind and to the left of the spawn.
  stick.SetInput(engine::Vec2(-0.45f, 1.0f));
  // Stops at the first frame the play button shows, so the rider does not walk on through the
  // zone; 240 frames is the limit if he misses it.
  for (int frame = 0; frame < 240 && !Shown(ui().BtnPlay); ++frame) Step();
  stick.Release();
  Step(10);
  ASSERT_TRUE(Shown(ui().BtnPlay));
  engine::Vec3 at = garage().placedRider->transform().position();
  // Stick up walks towards +z and stick left towards -x, so both signs are checked along with the
  // distance.
  EXPECT_GT(at.z - start.z, 4.0f);
  EXPECT_LT(at.x, start.x - 1.0f);
  EXPECT_NEAR(at.y, 0.0f, 0.05f) << "on the floor";
  EXPECT_EQ(rider().CurrentMotor, 1);
  // Opening the level selection hides this same object and Back shows it again. The list empties
  // while the rider is off, and the zone he still stands in has to be reported anew, or he would
  // come back to a stand without buttons.
  ui().Player->SetActive(false);
  Step(3);
  EXPECT_TRUE(rider().availableInteractiveObjects.empty());
  ui().Player->SetActive(true);
  Step(3);
  EXPECT_EQ(rider().availableInteractiveObjects.size(), 1u);
  EXPECT_TRUE(Shown(ui().BtnPlay));
}

}  // namespace
}  // namespace garage_testing
