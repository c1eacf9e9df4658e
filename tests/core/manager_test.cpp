// The player data store: the first run, the stored texts, the wallet's saving policy, the Coin rule, the
// level unlock rule, and what happens to records that cannot be read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "app/game_app.h"
#include "app/game_components.h"
#include "core/config.h"
#include "core/constant.h"
#include "core/game_configration.h"
#include "core/manager.h"
#include "platform/analytics.h"
#include "platform/json_record.h"
#include "platform/prefs.h"
#include "support/failing_pref_store.h"
#include "support/scene_fixture.h"
#include "support/sqlite_file.h"

namespace {

// The shipped data for these tests: two bikes and two riders, with the first of each owned. The
// two level limits differ, 9 and 7, so a mix-up between the modes would show.
constexpr const char* kManagerScene = R"({"objects":[{"name":"Manager","components":[{"type":"Manager",
    "MaxlevelFreeMode": 9, "MaxlevelStuntMode": 7,
    "dataMotor": {"currentMotor": 0, "motos": [{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":0,"Active":false}]},
    "dataCharacter": {"currentCharacter": 0, "characters": [{"ID":0,"Reward":0,"Active":true},
                                                            {"ID":1,"Reward":0,"Active":false}]}}]}]})";

// Compared as text, so the order of the fields and the absence of spaces count as well as the
// zeros.
constexpr const char* kNewWallet =
    R"({"_coin":0,"_totalCoin":0,"_spendCoin":0,"_timePlay":0,"_timePlayLevel":0,"_iapCount":0,"_adsCount":0})";

// Runs the Manager's load sequence against a preference store that each test fills beforehand.
// Manager::instance and Manager::database are static, so a test that needs several starts calls
// Restart between them.
class ManagerTest : public testing_support::SceneFixture {
 protected:
  // Stored records must be in place before this call, since the load sequence reads them here. The
  // result is the registered Manager, which is not the copy just loaded if another one was already
  // alive.
  Manager& StartManager(const char* scene = kManagerScene) {
    Load(scene);
    Step();  // the load sequence runs before the first frame
    return *Manager::instance;
  }
  engine::PrefStore& prefs() { return engine().prefs(); }
};

TEST_F(ManagerTest, FirstRunStoresTheExactRecords) {
  Manager& manager = StartManager();
  EXPECT_EQ(prefs().GetInt("FirstTime", 0), 1);
  EXPECT_EQ(prefs().GetString("MotorGame"), kNewWallet);
  EXPECT_EQ(prefs().GetString("data_Motor"),
            R"({"currentMotor":0,"motos":[{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":0,"Active":false}]})");
  EXPECT_EQ(prefs().GetString("data_character"),
            R"({"currentCharacter":0,"characters":[{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":0,"Active":false}]})");
  ASSERT_TRUE(Manager::database);
  EXPECT_EQ(Manager::database->Coin(), 0);
  EXPECT_EQ(manager.gameObject().scene(), engine::World::kPersistentScene) << "the Manager survives scene loads";
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

// A count of n gives IDs 0 to n - 1 with the first entry alone owned. Zero and negative counts
// both give an empty list.
TEST_F(ManagerTest, CountConstructorsBuildTheDefaultListAndSurviveZero) {
  EXPECT_EQ(engine::ToJson(DataMotor(2)),
            R"({"currentMotor":0,"motos":[{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":0,"Active":false}]})");
  EXPECT_EQ(engine::ToJson(DataCharacter(1)),
            R"({"currentCharacter":0,"characters":[{"ID":0,"Reward":0,"Active":true}]})");
  EXPECT_TRUE(DataMotor(0).motos.empty());
  EXPECT_TRUE(DataCharacter(-3).characters.empty());
  EXPECT_FALSE(_Motor(true).ID != 0 || !_Motor(true).Active);
  EXPECT_EQ(_Character(4, false).ID, 4);
}

TEST_F(ManagerTest, LaterRunsReadTheStoredListsInsteadOfTheShippedOnes) {
  // This flag marks the store as one that has been started before.
  prefs().SetInt("FirstTime", 1);
  // The record leaves out the play time and the counters, as an older one would.
  prefs().SetString("MotorGame", R"({"_coin":120,"_totalCoin":200,"_spendCoin":80})");
  // Current bike 1 and Reward 2 do not occur in the shipped list, so finding them proves that the
  // stored list was used.
  prefs().SetString("data_Motor", R"({"currentMotor":1,"motos":[{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":2,"Active":true}]})");
  Manager& manager = StartManager();
  EXPECT_EQ(Manager::database->Coin(), 120);
  EXPECT_EQ(Manager::database->TimePlay(), 0) << "fields missing from an older record read as 0";
  EXPECT_EQ(manager.dataMotor.currentMotor, 1);
  EXPECT_EQ(manager.dataMotor.motos[1].Reward, 2);
  // The rider list was absent: the shipped one is stored as it is.
  EXPECT_EQ(prefs().GetString("data_character"), engine::ToJson(manager.dataCharacter));
}

TEST_F(ManagerTest, CoinSetterBooksEarnedAndSpent) {
  // Within this test the name Step means a row of the table and hides the fixture's Step().
  struct Step {
    std::int32_t set, coin, total, spent;
  };
  // The setter books the difference from the old balance: a rise goes to the total, a fall to the
  // spent sum. From 20 to 100 adds 80, so the total goes from 50 to 130; from 100 to 0 adds 100,
  // so the spent sum goes from 30 to 130. Setting the same balance books nothing.
  const Step steps[] = {{50, 50, 50, 0}, {50, 50, 50, 0}, {20, 20, 50, 30}, {100, 100, 130, 30}, {0, 0, 130, 130}};
  Database wallet;
  for (const auto& s : steps) {
    wallet.Coin(s.set);
    EXPECT_EQ(wallet.Coin(), s.coin);
    EXPECT_EQ(wallet.TotalCoin(), s.total) << "after setting " << s.set;
    EXPECT_EQ(wallet.SpendCoin(), s.spent) << "after setting " << s.set;
    // The balance equals earned minus spent after every row, here 130 - 30 = 100 for the fourth.
    EXPECT_EQ(wallet.Coin(), wallet.TotalCoin() - wallet.SpendCoin());
  }
}

TEST_F(ManagerTest, WalletReachesStorageOnlyOnPauseOrQuit) {
  StartManager();
  Manager::database->Coin(Manager::database->Coin() + 75);
  Step(30);
  EXPECT_EQ(prefs().GetString("MotorGame"), kNewWallet) << "coin changes live in memory until a save";
  StepSeconds(2.0);
  // A pause writes the wallet first and adds the played time afterwards. The stored record
  // therefore lags by one save: it still says 0 while memory already says 2.
  engine().SetApplicationPaused(true);
  auto stored = engine::FromJson<Database>(prefs().GetString("MotorGame"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Coin(), 75);
  EXPECT_EQ(stored->TimePlay(), 0) << "the record is saved before the played time is added";
  EXPECT_EQ(Manager::database->TimePlay(), 2) << "whole seconds of game clock since the last pause";
  engine().SetApplicationPaused(false);
  Manager::database->Coin(10);
  // Quitting is the other save point. The 2 seconds booked in memory by the earlier pause reach
  // storage with this save.
  engine().Quit();
  stored = engine::FromJson<Database>(prefs().GetString("MotorGame"));
  EXPECT_EQ(stored->Coin(), 10);
  EXPECT_EQ(stored->TimePlay(), 2);
}

TEST_F(ManagerTest, LevelUnlockRule) {
  struct Case {
    std::int32_t current, clear;
    bool unlocked;
    std::int32_t clearAfter;
  };
  // A level below the clear mark reports false and leaves the mark alone. At or above it the
  // result is true and the mark moves up by one, not to the current level: 7 against 5 gives 6,
  // not 8.
  const Case cases[] = {{3, 5, false, 5}, {5, 5, true, 6}, {0, 0, true, 1}, {7, 5, true, 6}};
  for (const auto& c : cases) {
    GameConfigration::SetCurrentLevelFree(c.current);
    // The mark is written straight to its key, so each row starts from its own value and not from
    // what the previous row left.
    prefs().SetInt("LevelClearFree", c.clear);
    GameConfigration::SetCurrentLevelStunt(c.current);
    prefs().SetInt("LevelClearStunt", c.clear);
    // The check itself moves the mark, so it is called once per row and mode. A second call for 5
    // against 5 would see 5 against 6 and report false.
    EXPECT_EQ(GameConfigration::CheckLevelUnlockFree(), c.unlocked) << c.current << " of " << c.clear;
    EXPECT_EQ(GameConfigration::LevelClearFree(), c.clearAfter);
    EXPECT_EQ(GameConfigration::CheckLevelUnlockStunt(), c.unlocked);
    EXPECT_EQ(GameConfigration::LevelClearStunt(), c.clearAfter);
    EXPECT_EQ(GameConfigration::CurrentLevelFree(), c.current) << "completing a level does not move the current one";
  }
}

TEST_F(ManagerTest, ActiveLevelMovesBothModesToTheirLastLevelOnEveryCreation) {
  std::string scene = kManagerScene;
  // The switch is inserted in front of an existing member, so its text has to end with a comma.
  scene.replace(scene.find("\"MaxlevelFreeMode\""), 0, "\"ActiveLevel\": true, ");
  StartManager(scene.c_str());
  EXPECT_EQ(GameConfigration::CurrentLevelFree(), 9);
  EXPECT_EQ(GameConfigration::CurrentLevelStunt(), 7);
  // Moved away from the limit first, so that the second copy's effect can be seen.
  GameConfigration::SetCurrentLevelFree(2);
  Load(scene);  // a second copy stays unregistered but still applies the switch
  EXPECT_EQ(GameConfigration::CurrentLevelFree(), 9);
  EXPECT_NE(Manager::instance.get(), nullptr);
}

TEST_F(ManagerTest, ASecondManagerLeavesTheLiveDataAlone) {
  Manager& first = StartManager();
  // Storage still holds 0 coins, so a second run of the load sequence would replace the 40 and be
  // noticed.
  Manager::database->Coin(40);  // not saved yet: the wallet reaches storage on pause or quit
  Load(kManagerScene);          // the start-up scene's Manager once more
  Step();
  EXPECT_EQ(Manager::instance.get(), &first);
  ASSERT_TRUE(Manager::database);
  EXPECT_EQ(Manager::database->Coin(), 40) << "the load sequence runs once per process";
}

TEST_F(ManagerTest, UnreadableRecordsAreKeptAsideAndTheGameGoesOn) {
  prefs().SetInt("FirstTime", 1);
  prefs().SetString("MotorGame", "{\"_coin\":12");  // cut short
  prefs().SetString("data_Motor", "not json");
  // This copy occupies the first free name, which forces the new unreadable text to the key ending
  // in .2.
  prefs().SetString(Manager::UnreadableKey("data_Motor"), "an older unreadable copy");
  Manager& manager = StartManager();
  EXPECT_EQ(Manager::database->Coin(), 0);
  EXPECT_EQ(prefs().GetString("MotorGame.unreadable"), "{\"_coin\":12");
  EXPECT_EQ(prefs().GetString("data_Motor.unreadable"), "an older unreadable copy") << "earlier copies are never overwritten";
  EXPECT_EQ(prefs().GetString("data_Motor.unreadable.2"), "not json");
  EXPECT_EQ(prefs().GetString("data_Motor"), engine::ToJson(manager.dataMotor)) << "the shipped list is stored in its place";
  // The pause writes a good wallet under MotorGame, and the copy set aside has to outlive that
  // write.
  engine().SetApplicationPaused(true);
  EXPECT_EQ(prefs().GetString("MotorGame.unreadable"), "{\"_coin\":12") << "still there after the wallet is saved";
}

TEST_F(ManagerTest, ServicesToastAnalyticsAndSwitchingOff) {
  Manager& manager = StartManager();
  // The cast is unchecked and relies on the test engine being set up with the recording analytics.
  auto& analytics = static_cast<engine::RecordingAnalytics&>(engine().analytics());
  // Sent before the service is ready. The event is dropped and not queued, so just one event is
  // recorded after the second call.
  manager.LogEventAnalytics("dropped");
  manager.analyticsIsReady = true;
  manager.LogEventAnalytics("Start_Level_1");
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].name, "Start_Level_1");
  manager.ShowMessage(Constant::NO_INTERNET);
  ASSERT_EQ(device().toasts().size(), 1u);
  EXPECT_EQ(device().toasts()[0].text, "No connect internet");
  auto& panel = world().CreateObject("Panel");
  // The method is found by this exact string, and the object to switch off travels as the call's
  // argument.
  EXPECT_TRUE(manager.CallMethod("UnActicve", engine::MethodArgument{nullptr, &panel}));
  EXPECT_FALSE(panel.activeSelf());
}

// Builds its own engine instead of using the fixture, so no Manager scene is loaded beforehand.
TEST(ConfigTest, SlotsStartEmptyAndReadEmptyOnceTheirSceneIsGone) {
  engine::Engine engine;
  engine.world().SetActiveScene(engine.world().CreateScene("Ride", -1));
  EXPECT_EQ(Config::_Mode, MODE::FreeMode);
  EXPECT_EQ(static_cast<int>(ControlMode::simple), 1);
  EXPECT_FALSE(Config::levelManager);
  auto& object = engine.world().CreateObject("Carrier");
  // The slot refers to the component without keeping it alive, so it reads as empty once the scene
  // is unloaded.
  engine::Ref<Manager> slot = &object.AddComponent<Manager>();
  EXPECT_TRUE(slot);
  engine.world().UnloadScene(object.scene());
  EXPECT_FALSE(slot) << "a slot of an unloaded scene can never be used by mistake";
}

TEST_F(ManagerTest, AFirstRunWritesOnlyTheRecordsThatAreAbsent) {
  // "FirstTime" is missing, as when a damaged store loses a key, but some records are still there.
  const std::string wallet = R"({"_coin":777,"_totalCoin":900,"_spendCoin":123})";
  // Both lists differ from the shipped ones, so a record that was overwritten could not pass for
  // one that was kept.
  const std::string bikes = R"({"currentMotor":1,"motos":[{"ID":0,"Reward":0,"Active":true},{"ID":1,"Reward":1,"Active":true}]})";
  const std::string riders = R"({"currentCharacter":0,"characters":[{"ID":0,"Reward":3,"Active":true},{"ID":1,"Reward":0,"Active":false}]})";
  struct Case {
    bool wallet, bikes, riders;
  };
  // First all three records are present, then one at a time, so each is seen both kept and filled
  // in. The case with none is the plain first run tested above.
  for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
    // Every case needs a new start with an empty store; otherwise records of the previous case
    // would count as present.
    Restart();
    if (c.wallet) prefs().SetString("MotorGame", wallet);
    if (c.bikes) prefs().SetString("data_Motor", bikes);
    if (c.riders) prefs().SetString("data_character", riders);
    StartManager();
    // Labels a failure with three digits for wallet, bikes and riders: 100 means that the wallet
    // alone was stored.
    std::string which = std::to_string(c.wallet) + std::to_string(c.bikes) + std::to_string(c.riders);
    EXPECT_EQ(prefs().GetInt("FirstTime", 0), 1) << which;
    EXPECT_EQ(prefs().GetString("MotorGame"), c.wallet ? wallet : kNewWallet) << which;
    EXPECT_EQ(Manager::database->Coin(), c.wallet ? 777 : 0) << which;
    if (c.bikes) {
      EXPECT_EQ(prefs().GetString("data_Motor"), bikes) << which;
    }
    if (c.riders) {
      EXPECT_EQ(prefs().GetString("data_character"), riders) << which;
    }
    EXPECT_TRUE(prefs().HasKey("data_Motor") && prefs().HasKey("data_character")) << which;
  }
}

TEST_F(ManagerTest, RecordsOfTheWrongStoredTypeAreKeptAsideByteForByte) {
  testing_support::TempStoreFile dir("manager_kinds");
  // Opening the store once creates the file and its prefs table, which the raw insert below
  // depends on.
  ASSERT_TRUE(engine::OpenSqlitePrefStore(dir.file()));
  {
    // The inner block ends this connection before the game's store opens the same file.
    testing_support::RawSqlite raw(dir.file());
    // None of the three records is text: a blob, an integer too large for 32 bits (4294967296 is 2
    // to the power 32) and NULL.
    ASSERT_TRUE(raw.Exec("INSERT INTO prefs VALUES('FirstTime', 1), ('MotorGame', x'7b225f636f696e223a357d00'),"
                         "('data_Motor', 4294967296), ('data_character', NULL)"));
  }
  engine().SetPrefs(engine::OpenSqlitePrefStore(dir.file()));
  testing_support::RawSqlite raw(dir.file());
  std::map<std::string, std::string> before;
  // Taken before the Manager starts, because its load sequence moves these values to their other
  // keys.
  for (const char* key : {"MotorGame", "data_Motor", "data_character"}) before[key] = raw.Exact(key);
  Manager& manager = StartManager();
  EXPECT_EQ(Manager::database->Coin(), 0);
  for (const auto& [key, exact] : before)
    EXPECT_EQ(raw.Exact(Manager::UnreadableKey(key)), exact) << key << " is kept as it was stored";
  EXPECT_EQ(prefs().GetString("data_Motor"), engine::ToJson(manager.dataMotor));
  engine().SetApplicationPaused(true);
  EXPECT_EQ(raw.Exact("MotorGame.unreadable"), before["MotorGame"]) << "saving never overwrites the kept copy";
}

TEST_F(ManagerTest, AStoredListIsFittedToTheShippedCatalogueInMemoryOnly) {
  struct Case {
    std::string stored;
    std::int32_t current;
  };
  // In order: a list that is too short, a current bike past the end, a negative one and an empty
  // list. The index 7 becomes 1, the bike that is owned there; -1 and the 3 of the empty list
  // become 0.
  const Case cases[] = {
      {R"({"currentMotor":0,"motos":[{"ID":0,"Reward":2,"Active":true}]})", 0},
      {R"({"currentMotor":7,"motos":[{"ID":0,"Reward":0,"Active":false},{"ID":1,"Reward":0,"Active":true}]})", 1},
      {R"({"currentMotor":-1,"motos":[{"ID":0,"Reward":0,"Active":true}]})", 0},
      {R"({"currentMotor":3,"motos":[]})", 0},
  };
  for (const auto& c : cases) {
    Restart();
    prefs().SetInt("FirstTime", 1);
    prefs().SetString("data_Motor", c.stored);
    Manager& manager = StartManager();
    // Whatever was stored, the list in memory has as many bikes as the shipped one.
    ASSERT_EQ(manager.dataMotor.motos.size(), 2u) << c.stored;
    EXPECT_EQ(manager.dataMotor.currentMotor, c.current) << c.stored;
    EXPECT_EQ(manager.dataMotor.motos[1].ID, 1);
    // Applies to the rows whose text has no bike 1, where the entry had to be added from the
    // shipped list.
    if (c.stored.find("\"ID\":1") == std::string::npos) {
      EXPECT_FALSE(manager.dataMotor.motos[1].Active) << c.stored << ": a bike added by an update is not owned";
    }
    EXPECT_EQ(prefs().GetString("data_Motor"), c.stored) << "storage changes only when the game saves the list";
  }
}

TEST_F(ManagerTest, PlayTimeGrowsOnceWhateverTheNumberOfManagerCopies) {
  StartManager();
  StepSeconds(3.0);
  // If the copies booked time too, the 5 seconds ridden here would be counted more than once.
  Load(kManagerScene);  // a ride reload brings another copy of the start-up scene's Manager
  Load(kManagerScene);
  Step();
  StepSeconds(2.0);
  // Read before the pause, so it is the same game time that the pause books.
  float clock = engine::Time::time();
  engine().SetApplicationPaused(true);
  EXPECT_EQ(Manager::database->TimePlay(), static_cast<std::int32_t>(clock));
  engine().SetApplicationPaused(false);
  StepSeconds(1.0);
  engine().SetApplicationPaused(true);
  // The second pause adds just the second since the first one, not the whole clock again.
  EXPECT_EQ(Manager::database->TimePlay(), static_cast<std::int32_t>(clock) + 1);
}

TEST_F(ManagerTest, AFailedSaveIsRetriedAtTheNextSavePointAndFailsTheExit) {
  auto failing = std::make_unique<testing_support::FailingPrefStore>();
  // The reference is taken before the store is moved into the engine, which owns it from then on;
  // the test keeps using it to switch failures on and off.
  auto& store = *failing;
  engine().SetPrefs(std::move(failing));
  Manager& manager = StartManager();
  const std::string storedBikes = store.GetString("data_Motor", "");
  // Set after the start, so that the first-run records are stored and there is an old bike list to
  // compare with.
  store.failWrites = true;
  Manager::database->Coin(50);
  manager.dataMotor.motos[1].Active = true;
  manager.SaveDataMotor();
  engine().SetApplicationPaused(true);
  EXPECT_EQ(store.GetString("data_Motor", ""), storedBikes);
  std::ostringstream err;
  // The exit code passed in is 0, but unsaved records turn it into 1, and the message names each
  // key that failed.
  EXPECT_EQ(app::ExitCodeAfterSaving(store, 0, err), 1);
  EXPECT_NE(err.str().find("\"MotorGame\""), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("\"data_Motor\""), std::string::npos) << err.str();
  // The game has to resume first, so that the next call is a new pause and thus a new save point.
  engine().SetApplicationPaused(false);
  store.failWrites = false;
  // SaveDataMotor is not called again: the pause alone must also bring the bike list to storage.
  engine().SetApplicationPaused(true);  // the next save point
  EXPECT_EQ(store.GetString("data_Motor", ""), engine::ToJson(manager.dataMotor)) << "the bike list is retried too";
  EXPECT_EQ(engine::FromJson<Database>(store.GetString("MotorGame", ""))->Coin(), 50);
  std::ostringstream quiet;
  EXPECT_EQ(app::ExitCodeAfterSaving(store, 0, quiet), 0);
  EXPECT_EQ(quiet.str(), "");
}

// The game killed at random moments while it saves: the store opens, passes its check and holds at least what was
// last reported saved (one more save may have reached the disk before its report).
TEST(ManagerKillTest, AKilledSaveNeverDamagesTheStoreNorLosesAReportedSave) {
  testing_support::TempStoreFile dir("manager_kill");
  // The seed is fixed, so the waits are the same in each run of one build; where in a save the
  // kill lands still depends on the machine.
  std::mt19937 random(12345);
  std::int32_t lastReported = 0;
  for (int round = 0; round < 8; ++round) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child keeps just the writing end, the parent just the reading end.
      close(pipeEnds[0]);
      engine::Engine engine;
      app::RegisterGameComponents(engine.components());
      // The store is opened after the fork, in the child itself, because an SQLite connection must
      // not be carried across a fork.
      engine.SetPrefs(engine::OpenSqlitePrefStore(dir.file()));
      int scene = engine.world().CreateScene("Start", -1);
      engine.world().SetActiveScene(scene);
      engine::BuildSceneObjects(engine.world(), engine::Json::parse(kManagerScene), scene, "Start.json");
      engine.StepFrames(1);
      // The child never leaves this loop by itself except through the two exit codes, so a signal
      // is the expected end.
      for (;;) {
        // One more coin per save gives each save its own number, which tells the parent exactly
        // how far the disk got.
        Manager::database->Coin(Manager::database->Coin() + 1);
        engine.SetApplicationPaused(true);
        engine.SetApplicationPaused(false);
        // _exit skips the exit handlers and buffered output copied from the parent test process.
        // Code 3 means a save failed, code 4 that the report could not be written.
        if (!engine.prefs().UnsavedKeys().empty()) _exit(3);
        std::int32_t saved = Manager::database->Coin();
        // Reported after the save, never before it. A write this small to a pipe is not split, so
        // the parent cannot read half a number.
        if (write(pipeEnds[1], &saved, sizeof saved) != sizeof saved) _exit(4);
      }
    }
    // With this end left open the parent would never see the end of the pipe, and the draining
    // loop after the kill would hang.
    close(pipeEnds[1]);
    // The kill lands while the child saves, never before its first save: a loaded machine may take longer
    // than the random wait just to start it.
    ASSERT_EQ(read(pipeEnds[0], &lastReported, sizeof lastReported), static_cast<ssize_t>(sizeof lastReported))
        << "round " << round << ": the child ended before its first save";
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 120)(random)));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing else has the store open when it is checked.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);
    // Reports already in the pipe outlive the child. Reading until the end leaves the newest one
    // in lastReported.
    std::int32_t value = 0;
    while (read(pipeEnds[0], &value, sizeof value) == sizeof value) lastReported = value;
    close(pipeEnds[0]);

    engine::PrefStoreOpening opening;
    // Opened as the next start of the game would open it, with whatever the killed save left on
    // disk.
    auto store = engine::OpenSqlitePrefStore(dir.file(), &opening);
    ASSERT_TRUE(store) << "round " << round;
    EXPECT_TRUE(opening.keptAs.empty()) << "round " << round << ": the store passes its check";
    auto wallet = engine::FromJson<Database>(store->GetString("MotorGame", ""));
    ASSERT_TRUE(wallet) << "round " << round;
    // The kill can fall between a save and its report, so with 41 reported the disk may hold 41 or
    // 42. Less means a lost save, and more cannot happen, since each save is reported before the
    // next begins.
    EXPECT_GE(wallet->Coin(), lastReported) << "round " << round;
    EXPECT_LE(wallet->Coin(), lastReported + 1) << "round " << round;
    // The next child continues from the value on disk, so the count keeps growing over the rounds.
    lastReported = wallet->Coin();
  }
  // Eight rounds with a single save each would reach just 8, so a higher number shows that some
  // child saved more than once.
  EXPECT_GT(lastReported, 8) << "the child saved between kills";
}

}  // namespace
