// The best ride's ghost in the shipped ride scene, ridden by a shipped replay: the player's ride is the same
// with the ghost shown, hidden or absent, the ghost stands where the best ride stood at the same moment, and
// the pause panel's switch hides it and keeps the choice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include "bike/ride_stats.h"
#include "platform/shown_pose.h"
#include "ride/ghost_ride.h"
#include "ride/ghost_store.h"
#include "ride/ghost_switch.h"
#include "ride/ride_progress.h"
#include "ride/ride_session.h"
#include "ride/ride_tape_deck.h"
#include "ride_fixture.h"

namespace {

using testing_support::RideFixture;

struct RideOutcome {
  bool won = false;
  std::string hashAtWin;    // the bike's state hash on the frame the finish was reached
  GhostPoses recorded;      // how this ride looked, step by step
  bool ghostShownOnce = false;
  float worstRootGap = 0.0f;  // metres between the ghost's and the player's drawn models, over the ride
  float worstNodeGap = 0.0f;  // the same for every node of the bike and rider
};

class GhostRideTest : public RideFixture {
 protected:
  GhostRideTest() : dir_(std::filesystem::temp_directory_path() / ("ghost_ride_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    RideSession::Of(engine()).ghostFolder = dir_.string();
    std::string error;
    const std::string file = std::string(MOTORBIKE_ASSET_DIR) + "/replays/free_2.json";
    EXPECT_TRUE(tape_.Load(file, error)) << error;
    engine().clock().setFixedDeltaTime(tape_.fixedStep);
  }
  ~GhostRideTest() override { std::filesystem::remove_all(dir_); }

  // A new run of the program on the same data folder: every ride starts on the clock's first frame, as the
  // program's do, so the same tape rides the very same ride. The ghost's end is carried over in the store.
  void NewRun(bool ghostShown) {
    const std::string endKey = GhostStore::EndKey(MODE::FreeMode, 1);
    const std::string end = engine::Prefs::GetString(endKey);
    Restart();
    engine::layers::LoadNames(std::string(MOTORBIKE_ASSET_DIR) + "/settings/layers.json");
    engine().scenes().LoadBuildList(std::string(MOTORBIKE_ASSET_DIR) + "/settings/build.json");
    RideSession::Of(engine()).ghostFolder = dir_.string();
    engine().clock().setFixedDeltaTime(tape_.fixedStep);
    if (!end.empty()) engine::Prefs::SetString(endKey, end);
    GhostRide::SetShownSetting(ghostShown);
  }

  GhostRide& ghost() { return *engine::GameObject::Find("Gameplay")->GetComponent<GhostRide>(); }

  // Rides the second free level by its shipped replay, as --replay does: the ride's own deck plays the tape.
  // Along the way, the ghost's drawn placement is compared with the player's when the player rides the same
  // inputs as the best ride did.
  RideOutcome Ride(bool compareWithGhost) { return Ride(tape_, compareWithGhost); }
  RideOutcome Ride(RideTape& tape, bool compareWithGhost) {
    RideOutcome out;
    StartRide(MODE::FreeMode, 1);
    RideTapeDeck* deck = bike().GetComponent<RideTapeDeck>();
    EXPECT_NE(deck, nullptr);
    if (!deck) return out;
    position_ = 0;
    deck->tape = &tape;
    deck->position = &position_;
    deck->startPosition = 0;
    deck->recording = false;
    std::vector<engine::Model*> player = bike().gameObject().GetComponentsInChildren<engine::Model>();
    for (int frame = 0; frame < 45 * 60 && !finish().Win; ++frame) {
      Step();
      if (!ghost().ghostVisible()) continue;
      out.ghostShownOnce = true;
      if (!compareWithGhost) continue;
      const std::vector<engine::Model*>& shown = ghost().ghostModels();
      EXPECT_EQ(shown.size(), player.size());
      for (std::size_t m = 0; m < std::min(shown.size(), player.size()); ++m) {
        // A model is drawn where the body it rides on is shown, all its nodes with it.
        const engine::Mat4 drawn = engine::ShownPose::Offset(player[m]->transform());
        auto at = [&](const engine::Transform& t) { return engine::Vec3(drawn * engine::Vec4(t.position(), 1.0f)); };
        out.worstRootGap = std::max(out.worstRootGap, glm::length(shown[m]->transform().position() - at(player[m]->transform())));
        for (int n = 0; n < player[m]->nodeCount(); ++n) {
          const engine::Transform* a = shown[m]->node(n);
          const engine::Transform* b = player[m]->node(n);
          if (a && b) out.worstNodeGap = std::max(out.worstNodeGap, glm::length(a->position() - at(*b)));
        }
      }
    }
    out.won = finish().Win;
    out.hashAtWin = BikeStateHash(bike());
    StepSeconds(0.2);  // the finish is booked and a new best kept
    out.recorded = ghost().recorded();
    return out;
  }

  std::filesystem::path dir_;
  RideTape tape_;
  std::size_t position_ = 0;
};

TEST_F(GhostRideTest, TheGhostRidesAsTheBestRideDidAndThePlayersRideIsTheSameWithItOrWithout) {
  const RideOutcome first = Ride(false);
  ASSERT_TRUE(first.won) << "the shipped replay finishes its level";
  EXPECT_FALSE(first.ghostShownOnce) << "there was no best ride yet";
  GhostStore store(dir_.string());
  ASSERT_TRUE(std::filesystem::exists(store.PosesFile(MODE::FreeMode, 1))) << "a new best keeps its poses";
  ASSERT_GT(first.recorded.steps(), 500u);

  NewRun(true);
  const RideOutcome shown = Ride(true);
  ASSERT_TRUE(shown.won);
  EXPECT_TRUE(shown.ghostShownOnce);
  EXPECT_EQ(shown.hashAtWin, first.hashAtWin) << "the ghost changes nothing of the player's ride";
  EXPECT_TRUE(shown.recorded.poses == first.recorded.poses) << "the same inputs ride the same ride, step for step";
  // Kept at the finish; the ride went on being recorded a little after it.
  const std::vector<GhostPose>& kept = ghost().best().poses;
  ASSERT_GT(kept.size(), 0u);
  ASSERT_LE(kept.size(), first.recorded.poses.size());
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), first.recorded.poses.begin())) << "the ghost is the best ride as it was kept";
  EXPECT_EQ(ghost().best().tracks, first.recorded.tracks);
  // The player rides the best ride's inputs again, so at every frame the ghost stands where the player is
  // drawn. The parts under the models' roots are taken as each step began; the player's wheels and bones
  // show where the latest frame put them, which differs by the suspension's travel within one step when a
  // jump lands (some centimetres), never more.
  EXPECT_LT(shown.worstRootGap, 0.01f);
  EXPECT_LT(shown.worstNodeGap, 0.15f);

  NewRun(false);
  const RideOutcome hidden = Ride(false);
  ASSERT_TRUE(hidden.won);
  EXPECT_TRUE(ghost().hasGhost());
  EXPECT_FALSE(hidden.ghostShownOnce) << "switched off in the pause panel";
  EXPECT_EQ(hidden.hashAtWin, first.hashAtWin);
}

TEST_F(GhostRideTest, AGhostSlowerThanThePlayerRidesOnToItsOwnFinishAndThenGoes) {
  // The best so far braked hard for a second early on (the brake reads -1); the player then does not.
  RideTape slower = tape_;
  slower.steps.insert(slower.steps.begin() + 300, 50, TapeStep{0.0f, -1.0f, 0.0f});
  slower.steps.insert(slower.steps.end(), 50, slower.steps.back());
  ASSERT_TRUE(Ride(slower, false).won);
  NewRun(true);
  ASSERT_TRUE(Ride(false).won);
  ASSERT_TRUE(ghost().ghostVisible()) << "the ghost is still on its way when the player finishes";
  const float atFinish = ghost().ghostModels()[0]->transform().position().x;
  EXPECT_LT(atFinish, finish().transform().position().x);
  StepSeconds(0.3);
  EXPECT_GT(ghost().ghostModels()[0]->transform().position().x, atFinish + 1.0f) << "it rides on";
  StepSeconds(2.0);
  EXPECT_FALSE(ghost().ghostVisible()) << "gone once its ride has ended";
}

TEST_F(GhostRideTest, AfterARespawnTheGhostIsWhereTheBestRideWasAtThatTimeOnTheClock) {
  ASSERT_TRUE(Ride(false).won);
  NewRun(true);
  StartRide(MODE::FreeMode, 1);  // nobody rides: the clock runs with the bike at the spawn
  StepSeconds(6.0);
  auto progress = [] { return engine::GameObject::Find("Gameplay")->GetComponent<RideProgress>(); };
  ASSERT_GT(progress()->steps(), 100);
  ASSERT_TRUE(progress()->Respawn());
  engine::GameObject* before = &Config::gameplayManager->gameObject();
  bool reloaded = false;
  for (int i = 0; i < 300 && !reloaded; ++i) {
    Step();
    reloaded = Config::gameplayManager && &Config::gameplayManager->gameObject() != before && Config::gameplayManager->Bike;
  }
  ASSERT_TRUE(reloaded);
  StepSeconds(0.1);
  ASSERT_TRUE(ghost().ghostVisible());
  const GhostPoses& best = ghost().best();
  const auto expected = static_cast<std::size_t>(best.clockOffset + progress()->steps());
  EXPECT_GT(ghost().ghostModels()[0]->transform().position().x, 50.0f) << "not back at the start";
  // Drawn between that step and the next.
  EXPECT_LT(glm::length(ghost().ghostModels()[0]->transform().position() - best.Step(expected + 1)[0].position), 0.7f);
}

TEST_F(GhostRideTest, ThePausePanelSwitchHidesTheGhostAtOnceAndKeepsTheChoice) {
  Ride(false);
  StartRide(MODE::FreeMode, 1);
  StepSeconds(0.5);
  ASSERT_TRUE(ghost().ghostVisible());
  ui().UISetting->SetActive(true);
  Step();
  engine::GameObject* button = engine::GameObject::Find("Canvas/UISetting/BtnGhost");
  ASSERT_NE(button, nullptr);
  GhostSwitch& toggle = *button->GetComponent<GhostSwitch>();
  const engine::Text& state = *engine::GameObject::Find("Canvas/UISetting/BtnGhost/State")->GetComponent<engine::Text>();
  EXPECT_TRUE(toggle.on()) << "on by default";
  EXPECT_EQ(state.text, "ON");

  std::string why;
  ASSERT_TRUE(engine::ui::Click("Canvas/UISetting/BtnGhost", &why)) << why;
  EXPECT_EQ(engine::Prefs::GetInt(GhostRide::kShownKey, -1), 0);
  EXPECT_EQ(state.text, "OFF");
  EXPECT_FALSE(ghost().ghostVisible());
  for (engine::Model* m : ghost().ghostModels()) EXPECT_FALSE(m->isActiveAndEnabled()) << "not drawn";

  // The next ride keeps the choice; switched on again, the ghost is back.
  StartRide(MODE::FreeMode, 1);
  StepSeconds(0.5);
  EXPECT_FALSE(ghost().ghostVisible());
  ui().UISetting->SetActive(true);
  Step();
  ASSERT_TRUE(engine::ui::Click("Canvas/UISetting/BtnGhost", &why)) << why;
  EXPECT_EQ(engine::Prefs::GetInt(GhostRide::kShownKey, -1), 1);
  EXPECT_TRUE(ghost().ghostVisible());
}

TEST_F(GhostRideTest, AGhostThatCannotBeShownRightIsDroppedWhole) {
  GhostStore store(dir_.string());
  const std::string file = store.PosesFile(MODE::FreeMode, 1);
  const std::vector<std::pair<const char*, std::function<void()>>> damages = {
      {"a pose file cut short", [&] { std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3); }},
      {"ridden before the level was changed", [&] {
         GhostPoses poses;
         std::string error;
         ASSERT_TRUE(poses.Load(file, error)) << error;
         poses.levelStamp ^= 1;
         ASSERT_TRUE(poses.Save(file, error)) << error;
       }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    NewRun(true);
    Ride(false);
    ASSERT_TRUE(std::filesystem::exists(file));
    NewRun(true);
    damage();
    StartRide(MODE::FreeMode, 1);
    StepSeconds(0.5);
    EXPECT_FALSE(ghost().hasGhost());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(store.File(MODE::FreeMode, 1))) << "the recording goes with it";
    EXPECT_FALSE(engine::Prefs::HasKey(GhostStore::EndKey(MODE::FreeMode, 1)));
  }
}

}  // namespace
