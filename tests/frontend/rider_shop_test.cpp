// The rider shop of the menu scene: buying, unlocking by videos, the current rider, the bars, and the
// guards against double charges, stale unlocks and indices the lists do not hold.
#include <gtest/gtest.h>

#include "menu_scene_fixture.h"

namespace {

using menu_testing::MenuSceneTest;

// The shipped riders: 0 owned; 1 for 5000 coins; 2 for 12000; 3 by two videos only.
constexpr int kLuna = 1, kRex = 2, kKai = 3;

class RiderShopTest : public MenuSceneTest {
 protected:
  // The stores are filled before Open because the menu reads them as it starts. Anything a test
  // wants in the store, such as its own rider list, must be written before this call.
  void OpenShop(std::int32_t coins) {
    SetNow(2026, 3, 5);
    StoreCoins(coins);
    StoreLogin(1, true, "2026-03-05 08:00:00");  // today's login reward is out of the way
    Open();
    Click("Canvas/UIMenu/BtnPlay");
    ASSERT_TRUE(Shown(menu().UISelectCharacter));
  }
  // Entry reads the riders in memory and Stored the saved text, so a test can tell a change that
  // was made from one that was also saved.
  const _Character& Entry(int rider) { return manager().dataCharacter.characters.at(static_cast<size_t>(rider)); }
  std::string Stored() { return prefs().GetString("data_character"); }
};

TEST_F(RiderShopTest, BuyingWithExactlyThePriceOwnsTheRiderSavesBothRecordsAndOffersTheRatingUnlessRated) {
  for (int rated : {-1, 0, 1}) {
    SCOPED_TRACE("Rate Game " + std::to_string(rated));
    if (rated >= 0) prefs().SetInt("Rate Game", rated);
    // Exactly the price of rider 1, the smallest balance that may buy it, which leaves 0.
    OpenShop(5000);
    Click("Canvas/UISelectCharacter/BtnRider1");
    EXPECT_TRUE(Shown(menu().BtnBuy));
    EXPECT_EQ(shop().textPriceCoin->text, "5000");
    Click("Canvas/UISelectCharacter/Info/BtnBuy");
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(Entry(kLuna).Active);
    EXPECT_EQ(manager().dataCharacter.currentCharacter, kLuna);
    // Compares the whole saved text, so the order of the fields and the untouched riders are
    // checked as well.
    EXPECT_EQ(Stored(), R"({"currentCharacter":1,"characters":[{"ID":0,"Reward":0,"Active":true},)"
                        R"({"ID":1,"Reward":0,"Active":true},{"ID":2,"Reward":0,"Active":false},)"
                        R"({"ID":3,"Reward":0,"Active":false}]})");
    // Spending lowers the balance and raises the spent sum, while the total earned stays at 5000.
    EXPECT_NE(prefs().GetString("MotorGame").find(R"("_coin":0,"_totalCoin":5000,"_spendCoin":5000)"), std::string::npos)
        << "the wallet is saved with the purchase: " << prefs().GetString("MotorGame");
    EXPECT_EQ(menu().txtCash->text, "0");
    EXPECT_TRUE(ToastShown("Buy Successful!"));
    EXPECT_FALSE(Shown(menu().BtnBuy));
    EXPECT_FALSE(Shown(menu().BtnReward));
    EXPECT_TRUE(Shown(menu().BtnSelect));
    // The offer comes both with the key absent and with a stored 0. Only a stored 1 holds it back.
    EXPECT_EQ(Shown(menu().UIRate), rated != 1);
    Restart();
  }
}

// Calls the shop directly, since the buttons for these cases are hidden and the guards must hold
// without them. Two presses on a 5000 rider take 20000 to 15000, not to 10000.
TEST_F(RiderShopTest, NothingIsChargedTwiceNorSoldThatIsNotForSale) {
  OpenShop(20000);
  shop().ClickCharacter(kLuna);
  shop().UnlockByCoin();
  shop().UnlockByCoin();  // a double press
  EXPECT_EQ(Coins(), 15000);
  EXPECT_EQ(manager().database->SpendCoin(), 5000);

  shop().ClickCharacter(kKai);  // price 0: videos only
  EXPECT_FALSE(Shown(menu().BtnBuy));
  EXPECT_TRUE(Shown(menu().BtnReward));
  // A price of 0 must not read as free, or any balance would buy this rider.
  shop().UnlockByCoin();
  EXPECT_FALSE(Entry(kKai).Active);
  EXPECT_EQ(Coins(), 15000);

  shop().ClickCharacter(kLuna);  // owned: no video counts either
  shop().UnlockByVideo();
  EXPECT_EQ(Entry(kLuna).Reward, 0);
}

TEST_F(RiderShopTest, TooFewCoinsOpenTheCoinOfferAndChangeNothingElse) {
  // One coin short of rider 2's price of 12000.
  OpenShop(11999);
  Click("Canvas/UISelectCharacter/BtnRider2");
  // Taken after the rider is selected, so the comparison covers the failed purchase alone.
  std::string before = Stored();
  Click("Canvas/UISelectCharacter/Info/BtnBuy");
  EXPECT_TRUE(Shown(menu().UIGetCoin));
  EXPECT_EQ(Coins(), 11999);
  EXPECT_FALSE(Entry(kRex).Active);
  EXPECT_EQ(Stored(), before);
  // Without a video the offer pays nothing and stays open.
  Click("Canvas/UIGetCoin/Window/BtnGetCoin");
  EXPECT_TRUE(ToastShown("No internet connection!"));
  EXPECT_EQ(Coins(), 11999);
  EXPECT_TRUE(Shown(menu().UIGetCoin));
}

// The reward step carries the rider it was asked for. Between asking and earning the player may
// select another rider, and the video must still count for the first.
TEST_F(RiderShopTest, VideosCountForTheRiderShownWhenTheyWereAskedFor) {
  OpenShop(0);
  Click("Canvas/UISelectCharacter/BtnRider3");
  EXPECT_EQ(shop().textPriceVideo->text, "0/2");
  // The reward steps, as the ad manager runs them for two earned videos asked for on rider 3.
  shop().UnlockByVideoFor(kKai);
  EXPECT_EQ(shop().textPriceVideo->text, "1/2");
  EXPECT_EQ(Entry(kKai).Reward, 1);
  EXPECT_NE(Stored().find(R"({"ID":3,"Reward":1,"Active":false})"), std::string::npos) << "each video is saved";
  EXPECT_TRUE(Shown(menu().BtnReward));

  Click("Canvas/UISelectCharacter/BtnRider1");  // the player looks elsewhere before the second reward
  shop().UnlockByVideoFor(kKai);
  EXPECT_TRUE(Entry(kKai).Active);
  EXPECT_FALSE(Entry(kLuna).Active);
  EXPECT_EQ(shop().textPriceVideo->text, "0/0") << "rider 1's texts are left as they are";
  EXPECT_NE(Stored().find(R"({"ID":3,"Reward":2,"Active":true})"), std::string::npos);

  // The unlock itself happened while rider 1 was shown. Selecting rider 3 again, now owned, is the
  // step after which the test expects it to be current.
  Click("Canvas/UISelectCharacter/BtnRider3");
  EXPECT_FALSE(Shown(menu().BtnReward));
  EXPECT_EQ(manager().dataCharacter.currentCharacter, kKai);
}

TEST_F(RiderShopTest, AVideoUnlockLeavesTheProgressTextAtItsLastCount) {
  OpenShop(0);
  Click("Canvas/UISelectCharacter/BtnRider3");
  // This form counts for the rider now shown, unlike UnlockByVideoFor, which is given one. The
  // second call reaches the two videos needed and unlocks the rider, but the text keeps the 1/2 of
  // the first.
  shop().UnlockByVideo();
  shop().UnlockByVideo();
  EXPECT_TRUE(Entry(kKai).Active);
  EXPECT_EQ(shop().textPriceVideo->text, "1/2");
  EXPECT_FALSE(Shown(menu().BtnReward));
  EXPECT_FALSE(Shown(menu().BtnBuy));
  EXPECT_FALSE(ToastShown("Buy Successful!"));
}

TEST_F(RiderShopTest, LookingAtAnOwnedRiderMakesItCurrentAndIndicesOutOfRangeDoNothing) {
  // Three entries are enough here: riders 0 and 1 are owned, and rider 2 is not.
  prefs().SetString("data_character", R"({"currentCharacter":0,"characters":[{"ID":0,"Reward":0,"Active":true},)"
                                      R"({"ID":1,"Reward":0,"Active":true},{"ID":2,"Reward":0,"Active":false}]})");
  OpenShop(0);
  shop().ClickCharacter(kLuna);
  EXPECT_EQ(manager().dataCharacter.currentCharacter, kLuna) << "owned: current at once, in memory";
  // The selection and the current rider part here: indexSelect moves to rider 2 while the current
  // one stays at 1.
  shop().ClickCharacter(kRex);
  EXPECT_EQ(manager().dataCharacter.currentCharacter, kLuna) << "not owned: the current rider stays";
  EXPECT_TRUE(shop().Character[kRex]->gameObject().activeSelf());

  // -1 and 9 are neither in the scene nor in the stored list.
  for (int bad : {-1, 9}) {
    // All three entry points get the bad index, and each must leave the selection, the visible
    // model and the saved records as they were.
    shop().ClickCharacter(bad);
    shop().UnlockByVideoFor(bad);
    shop().ShowCharacter(bad);
    EXPECT_EQ(shop().indexSelect, kRex) << bad;
    EXPECT_TRUE(shop().Character[kRex]->gameObject().activeSelf()) << bad;
  }
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(Stored().find(R"("Reward":1)"), std::string::npos);
}

// Index 7 is past the end of both the stored list and the shop, so the shop falls back to rider 0
// instead of using it as an index.
TEST_F(RiderShopTest, AStoredCurrentRiderOutsideTheShopShowsTheFirstRider) {
  prefs().SetString("data_character", R"({"currentCharacter":7,"characters":[{"ID":0,"Reward":0,"Active":true}]})");
  OpenShop(0);
  EXPECT_EQ(shop().indexSelect, 0);
  EXPECT_TRUE(shop().Character[0]->gameObject().activeSelf());
}

// A bar fills to the rider's value divided by 100, so speed 65 ends at 0.65. Changing riders
// replaces the running tween and goes on from the fill reached so far.
TEST_F(RiderShopTest, TextsAndBarsFollowTheRiderShownAndBarsMoveOnFromWhereTheyAre) {
  OpenShop(0);
  StepSeconds(0.5);
  engine::Image& speed = *shop().characterSP;
  EXPECT_NEAR(speed.fillAmount, 0.60f, 1e-4) << "rider 0's speed";
  Click("Canvas/UISelectCharacter/BtnRider1");
  EXPECT_EQ(shop().characterName->text, "Luna");
  EXPECT_EQ(shop().characterType->text, "Type: <color=#40B3FFFF>Speed</color>");
  EXPECT_NEAR(speed.fillAmount, 0.60f, 1e-4) << "a new tween starts from the current fill, not from 0";
  StepSeconds(0.2);
  float midway = speed.fillAmount;
  // The way from 0.60 to 0.90 is half done at 0.75, so a fill above that after half the time rules
  // out a linear tween.
  EXPECT_GT(midway, 0.75f) << "ease-out: most of the way after half the time";
  EXPECT_LT(midway, 0.90f);
  Click("Canvas/UISelectCharacter/BtnRider2");  // Rex: speed 65, before Luna's tween is over
  // Luna's tween would be over by now and have the bar near 0.9. Falling below the midway fill
  // proves that Rex's tween alone moves it.
  StepSeconds(0.25);
  float settling = speed.fillAmount;
  EXPECT_LT(settling, midway) << "the first tween no longer pulls the bar towards 0.9";
  StepSeconds(0.3);
  EXPECT_NEAR(speed.fillAmount, 0.65f, 1e-4);
  EXPECT_NEAR(shop().characterEN->fillAmount, 0.95f, 1e-4);
  EXPECT_NEAR(shop().characterST->fillAmount, 0.70f, 1e-4);
}

// Each press is followed by two frames so that it is handled before the next one. The two presses
// of Left go from rider 1 to 0 and then round to 3, the last in the list.
TEST_F(RiderShopTest, TheKeyboardPicksRidersAndEscapeGoesBack) {
  OpenShop(0);
  Play(R"([{"press": "Right"}, {"frames": 2}])");
  EXPECT_EQ(shop().indexSelect, kLuna);
  Play(R"([{"press": "Left"}, {"frames": 2}, {"press": "Left"}, {"frames": 2}])");
  EXPECT_EQ(shop().indexSelect, kKai) << "the list wraps round";
  Play(R"([{"press": "Escape"}, {"frames": 2}])");
  EXPECT_TRUE(Shown(menu().UIMenu));
  EXPECT_FALSE(Shown(menu().UISelectCharacter));
  // The first Return opens the shop from the menu, and the second confirms the current rider and
  // brings up the loading panel.
  Play(R"([{"press": "Return"}, {"frames": 2}, {"press": "Return"}, {"frames": 2}])");
  EXPECT_TRUE(Shown(menu().UILoading)) << "Return plays, then selects";
}

}  // namespace
