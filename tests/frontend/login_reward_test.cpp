// The seven-day login reward: the stored dates, the day rollover over a scripted run of dates, the menu's
// panel by login count and claim, the schedule, and the faults the panel must not repeat (a stale count read
// before the rollover, counts past the seventh day, second claims, a panel left open over midnight).
#include <gtest/gtest.h>

#include <limits>

#include "frontend/login_manager.h"
#include "menu_scene_fixture.h"

namespace {

using menu_testing::MenuSceneTest;

// The stored form is year first, zero-padded, with a 24-hour clock. Parsing checks the calendar as
// well as the shape: 29 February passes in 2024 and fails in 2026, and 31 April, month 13 and hour
// 24 fail too.
TEST(LoginDates, OneFixedFormReadsBackAndAnythingElseIsRefused) {
  engine::LocalDateTime when{2026, 3, 5, 9, 7, 3};
  EXPECT_EQ(LoginManager::FormatDate(when), "2026-03-05 09:07:03");
  auto back = LoginManager::ParseDate("2026-03-05 09:07:03");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->year, 2026);
  EXPECT_EQ(back->month, 3);
  EXPECT_EQ(back->day, 5);
  EXPECT_TRUE(LoginManager::ParseDate("2024-02-29 23:59:59")) << "a leap day";
  for (const char* bad : {"", "03/05/2026 09:07:03", "Thu Mar  5 09:07:03 2026", "2026-02-29 10:00:00",
                          "2026-13-01 10:00:00", "2026-04-31 10:00:00", "2026-03-05 24:00:00", "2026-03-05 09:07:03x",
                          "2026-3-5 9:7:3"})
    EXPECT_FALSE(LoginManager::ParseDate(bad)) << bad;
}

class LoginRolloverTest : public testing_support::SceneFixture {
 protected:
  // Sets the clock to ten o'clock on the given date and runs the rollover check. True means that
  // the reward of that same date is already claimed.
  bool CheckOn(int year, int month, int day) {
    device().now = engine::LocalDateTime{year, month, day, 10, 0, 0};
    return LoginManager::CheckClaimedLogin();
  }
  // The default of -1 tells a missing key from a stored count of 0.
  std::int32_t count() { return engine().prefs().GetInt("count_login", -1); }
  // Sets the flag alone, without touching the count or the date. Moving those on is left to the
  // next check.
  void Claim() { engine().prefs().SetInt("login_7_claimed", 1); }
};

// The count moves when two things hold together: the last reward is claimed and the date differs
// from the stored one. The rollover then clears the claim and stores the new date, which is why a
// repeated check on the same day changes nothing.
TEST_F(LoginRolloverTest, AScriptedRunOfDatesMovesTheCountOnlyAfterAClaimOnALaterDate) {
  EXPECT_FALSE(CheckOn(2026, 3, 5)) << "fresh install";
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(engine().prefs().GetString("last_day_play"), "2026-03-05 10:00:00");
  EXPECT_FALSE(CheckOn(2026, 3, 5)) << "same day, nothing claimed";
  Claim();
  EXPECT_TRUE(CheckOn(2026, 3, 5)) << "same day, claimed";
  EXPECT_TRUE(CheckOn(2026, 3, 5)) << "the check is safe to repeat";
  EXPECT_EQ(count(), 0);

  EXPECT_FALSE(CheckOn(2026, 3, 6)) << "next day";
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(engine().prefs().GetInt("login_7_claimed", -1), 0);
  EXPECT_EQ(engine().prefs().GetString("last_day_play"), "2026-03-06 10:00:00");

  EXPECT_FALSE(CheckOn(2026, 3, 9)) << "three days later, still unclaimed";
  EXPECT_EQ(count(), 1) << "the count waits for the claim";

  Claim();
  EXPECT_FALSE(CheckOn(2026, 4, 6)) << "the same day of another month is a new day";
  EXPECT_EQ(count(), 2);

  Claim();
  // Differs from the date stored just before in the year alone, so a comparison of day and month
  // would miss it.
  EXPECT_FALSE(CheckOn(2027, 4, 6)) << "and of another year";
  EXPECT_EQ(count(), 3);
}

// A date that cannot be parsed counts as different from today, although this text names the same
// day. With the claim set, the count therefore goes from 4 to 5.
TEST_F(LoginRolloverTest, AnUnreadableDateIsANewDayAndIsRewritten) {
  auto& prefs = engine().prefs();
  prefs.SetInt("count_login", 4);
  prefs.SetInt("login_7_claimed", 1);
  prefs.SetString("last_day_play", "Thu Mar  5 10:00:00 2026");  // a locale's own form
  EXPECT_FALSE(CheckOn(2026, 3, 5));
  EXPECT_EQ(count(), 5);
  EXPECT_EQ(prefs.GetString("last_day_play"), "2026-03-05 10:00:00");
  Claim();
  EXPECT_TRUE(CheckOn(2026, 3, 5)) << "the rewritten date reads back: the sequence goes on";
}

// Past 14 the count falls back to 8, not to 1, so the seven rewards do not start over. A negative
// count is brought back to 1.
TEST_F(LoginRolloverTest, TheCountNeverPassesFourteen) {
  auto& prefs = engine().prefs();
  // Each pass stores a claimed reward from the day before, so the check on the 6th has to roll
  // over: 13 becomes 14, and both 14 and 20 become 8.
  for (auto [stored, next] : {std::pair{13, 14}, {14, 8}, {20, 8}, {-3, 1}}) {
    prefs.SetInt("count_login", stored);
    prefs.SetInt("login_7_claimed", 1);
    prefs.SetString("last_day_play", "2026-03-05 10:00:00");
    EXPECT_FALSE(CheckOn(2026, 3, 6));
    EXPECT_EQ(count(), next) << "stored " << stored;
  }
}

class LoginPanelTest : public MenuSceneTest {
 protected:
  // Depends on the order of children in the scene: child 0 of a slot is its highlight, and child 2
  // of its child 2 is the claimed mark. Reordering them there breaks these tests.
  engine::GameObject& SlotPart(int slot, bool claimedMark) {
    engine::Transform& t = login().listUIReward.at(static_cast<size_t>(slot))->transform();
    return claimedMark ? t.GetChild(2)->GetChild(2)->gameObject() : t.GetChild(0)->gameObject();
  }
  // Asks for the object's own active flag, so the answer still holds after a claim has closed the
  // panel around it.
  bool Highlighted(int slot) { return SlotPart(slot, false).activeSelf(); }
  bool MarkedClaimed(int slot) { return SlotPart(slot, true).activeSelf(); }
};

// The daily button depends on the count alone and shows up to 7. The panel also needs an open
// claim, so count 7 with a claim shows the button without the panel.
TEST_F(LoginPanelTest, TheMenuOpensThePanelAndShowsTheDailyButtonByCountAndClaim) {
  struct Case {
    std::int32_t count;
    bool claimed;
    bool panel, daily;
  } cases[] = {
      {0, false, true, true}, {0, true, false, true}, {3, false, true, true}, {7, true, false, true},
      {8, false, false, false}, {9, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + (c.claimed ? ", claimed" : ", unclaimed"));
    SetNow(2026, 3, 5);
    // The stored date is the day now set, so opening the menu rolls nothing over and the count
    // stays as the case gives it.
    StoreLogin(c.count, c.claimed, "2026-03-05 08:00:00");
    Open();
    EXPECT_EQ(Shown(menu().UI7Day), c.panel);
    EXPECT_EQ(Shown(menu().BtnDaily), c.daily);
    EXPECT_TRUE(Shown(menu().UIMenu)) << "the menu start completes";
    EXPECT_FALSE(Shown(menu().UISelectCharacter));
    EXPECT_FALSE(Shown(menu().UILoading));
    Restart();
  }
}

// The multiplier scales the day's coins: count 5 with a video pays 2 x 8000 = 16000. Day 7 pays
// 12000 coins plus a rider instead of being a coin day alone is not the case here: its row expects
// 0 coins and the rider.
TEST_F(LoginPanelTest, EachDayPaysItsScheduleOnceAndDoubledAfterAVideo) {
  struct Case {
    std::int32_t count;  // stored count; 0 and 1 both offer day 1
    std::int32_t multiplier;
    std::int32_t coins;
    bool doubleOffered;
  } cases[] = {{0, 1, 2000, true},  {1, 2, 4000, true},  {2, 1, 3000, true},  {3, 2, 8000, false},
               {4, 1, 5000, true},  {5, 2, 16000, true}, {6, 1, 12000, true}, {6, 2, 24000, true},
               {7, 1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + " x" + std::to_string(c.multiplier));
    SetNow(2026, 3, 5);
    // A balance other than zero shows that the reward is added to the wallet and does not replace
    // it.
    StoreCoins(100);
    StoreLogin(c.count, false, "2026-03-05 08:00:00");
    Open();
    // Slots count from 0 and days from 1. Counts 0 and 1 both give slot 0, and count 5 gives slot
    // 4.
    int slot = std::max(c.count, 1) - 1;
    EXPECT_TRUE(Highlighted(slot));
    for (int before = 0; before < slot; ++before) EXPECT_TRUE(MarkedClaimed(before)) << "slot " << before;
    EXPECT_EQ(Shown(login().btnActiveClaimX2), c.doubleOffered);
    // The video's reward step, as the ad manager runs it once the reward is earned.
    login().ButtonClaim(c.multiplier);
    EXPECT_EQ(Coins(), 100 + c.coins);
    EXPECT_EQ(menu().txtCash->text, std::to_string(100 + c.coins));
    EXPECT_TRUE(MarkedClaimed(slot));
    EXPECT_FALSE(Highlighted(slot));
    EXPECT_FALSE(Shown(menu().UI7Day));
    EXPECT_EQ(login().textClaimed->text, "CLAIMED");
    EXPECT_EQ(prefs().GetInt("login_7_claimed"), 1);
    // The date belongs to the rollover check. A claim that wrote it could hide the change of day
    // when the panel is left open over midnight.
    EXPECT_EQ(prefs().GetString("last_day_play"), "2026-03-05 08:00:00") << "a claim stores no date";
    EXPECT_NE(prefs().GetString("MotorGame").find("\"_coin\":" + std::to_string(100 + c.coins)), std::string::npos)
        << "a paid reward is saved at once";
    EXPECT_TRUE(ToastShown("Successfully!"));
    if (c.count == 7) {
      EXPECT_TRUE(manager().dataCharacter.characters.at(2).Active) << "day 7 gives the rider at index 2";
      EXPECT_NE(prefs().GetString("data_character").find(R"({"ID":2,"Reward":0,"Active":true})"), std::string::npos);
    }

    // A second press, and a doubled reward arriving after the plain claim, pay nothing.
    login().ButtonClaim(1);
    login().ButtonClaim(2);
    EXPECT_EQ(Coins(), 100 + c.coins);
    Restart();
  }
}

// The claim is stored as open here, so it is the count that closes the offer. ButtonClaim is
// called directly because its button is hidden, and it must still pay nothing.
TEST_F(LoginPanelTest, CountsPastTheSeventhDayShowEveryDayClaimedAndOfferNothing) {
  for (std::int32_t count : {8, 9}) {
    SCOPED_TRACE("count " + std::to_string(count));
    SetNow(2026, 3, 5);
    StoreCoins(0);
    StoreLogin(count, false, "2026-03-05 08:00:00");
    Open();
    for (int slot = 0; slot < 7; ++slot) {
      EXPECT_TRUE(MarkedClaimed(slot)) << "slot " << slot;
      EXPECT_FALSE(Highlighted(slot)) << "slot " << slot;
    }
    EXPECT_FALSE(login().btnActiveClaim->activeSelf());
    EXPECT_FALSE(login().btnActiveClaimX2->activeSelf());
    EXPECT_FALSE(login().isReady);
    login().ButtonClaim(1);
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(Shown(menu().UIMenu));
    Restart();
  }
}

TEST_F(LoginPanelTest, TheRolloverComesBeforeTheCountIsRead) {
  // Day 1 was claimed yesterday: today's menu must offer and pay day 2, not yesterday's day again.
  SetNow(2026, 3, 6);
  StoreCoins(0);
  // Opening on the 6th finds a claimed reward of the 5th, so the count becomes 2 before the panel
  // reads it. Slot 1 is then highlighted and the claim pays 3000.
  StoreLogin(1, true, "2026-03-05 08:00:00");
  Open();
  EXPECT_TRUE(Shown(menu().UI7Day));
  EXPECT_EQ(login().countLogin, 2);
  EXPECT_TRUE(Highlighted(1));
  EXPECT_TRUE(MarkedClaimed(0));
  Click("Canvas/UI7Day/Window/BtnClaim");
  EXPECT_EQ(Coins(), 3000);

  // The panel's own set-up, with no other rollover check before it (the menu started again on the next day
  // before anything else looked at the date).
  SetNow(2026, 3, 7);
  // SetUIStart has to run the rollover itself: day 2 was claimed on the 6th, so on the 7th it
  // arrives at count 3, which pays 4000.
  login().SetUIStart();
  EXPECT_EQ(login().countLogin, 3);
  EXPECT_TRUE(login().isReady);
  login().ButtonClaim(1);
  EXPECT_EQ(Coins(), 3000 + 4000);
}

TEST_F(LoginPanelTest, APanelLeftOpenOverMidnightPaysTheOldDayAndTheNextStartOffersTheNext) {
  SetNow(2026, 3, 5, 23, 59);
  StoreCoins(0);
  // The reward of the 4th was not claimed, so opening on the 5th keeps count 2 in spite of the new
  // date.
  StoreLogin(2, false, "2026-03-04 08:00:00");
  Open();
  SetNow(2026, 3, 6, 0, 1);
  Step(10);
  Click("Canvas/UI7Day/Window/BtnClaim");
  EXPECT_EQ(Coins(), 3000) << "day 2";
  // The claim after midnight stored no date. The new start on the 6th therefore finds a claimed
  // reward with an earlier date and moves the count to 3.
  Relaunch();
  Open();
  EXPECT_EQ(login().countLogin, 3) << "the day began at the first check after midnight";
  EXPECT_TRUE(Shown(menu().UI7Day));
  Click("Canvas/UI7Day/Window/BtnClaim");
  EXPECT_EQ(Coins(), 3000 + 4000);
}

// No login state is stored, so this is a fresh install that offers day 1. The failed doubling must
// leave isReady set, or the plain claim after it would pay nothing.
TEST_F(LoginPanelTest, DoublingWithoutAVideoGrantsNothingAndKeepsThePlainClaim) {
  SetNow(2026, 3, 5);
  StoreCoins(0);
  Open();
  Click("Canvas/UI7Day/Window/BtnClaimX2");
  EXPECT_TRUE(ToastShown("No internet connection!"));
  EXPECT_EQ(Coins(), 0);
  EXPECT_TRUE(login().isReady);
  EXPECT_TRUE(Shown(menu().UI7Day));
  Click("Canvas/UI7Day/Window/BtnClaim");
  EXPECT_EQ(Coins(), 2000);
}

// Closing the login panel opens the rating for session value 2 while Rate Game is 0. A session
// value of 1 or a finished rating keeps it hidden.
TEST_F(LoginPanelTest, ClosingThePanelKeepsTheRatingPanelHiddenUnlessTheSessionRuleAsks) {
  struct Case {
    int rate;         // -1: absent
    int rewardSession;
    bool rating;
  } cases[] = {{-1, 0, false}, {0, 2, true}, {0, 1, false}, {1, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Rate Game " + std::to_string(c.rate) + ", Reward session 1 " + std::to_string(c.rewardSession));
    SetNow(2026, 3, 5);
    // Skipping the write for -1 leaves the key out of the store, which is a different state from a
    // stored 0.
    if (c.rate >= 0) prefs().SetInt("Rate Game", c.rate);
    prefs().SetInt("Reward session 1", c.rewardSession);
    Open();
    Click("Canvas/UI7Day/Window/BtnClose");
    EXPECT_FALSE(Shown(menu().UI7Day));
    EXPECT_EQ(Shown(menu().UIRate), c.rating);
    Restart();
  }
}

}  // namespace

namespace {

// Day 1 pays 2000 but only 100 fit below the limit. The total started at the same kMax - 100 and
// also ends at kMax, so it books the 100 that arrived and not the full 2000.
TEST_F(LoginPanelTest, AFullWalletStopsAtTheLargestBalanceInsteadOfWrappingRound) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  SetNow(2026, 3, 5);
  StoreCoins(kMax - 100);
  Open();
  login().ButtonClaim(1);
  EXPECT_EQ(Coins(), kMax);
  EXPECT_EQ(manager().database->TotalCoin(), kMax) << "the 100 that fitted are booked as earned";
  EXPECT_EQ(menu().txtCash->text, std::to_string(kMax));
}

}  // namespace
