// Best times, stars and the ghost recording in the shipped ride scenes, and getting back on track: the stuck
// rule on the real bike, the Respawn button and where the bike comes back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/mathf.h"
#include "ride/best_times.h"
#include "ride/ghost_store.h"
#include "ride/level_par.h"
#include "ride/ride_progress.h"
#include "ride/ride_session.h"
#include "ride/win_panel_times.h"
#include "ride_fixture.h"

namespace {

using testing_support::RideFixture;

class RideProgressTest : public RideFixture {
 protected:
  RideProgressTest() : dir_(std::filesystem::temp_directory_path() / ("ride_progress_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    RideSession::Of(engine()).ghostFolder = dir_.string();
  }
  ~RideProgressTest() override { std::filesystem::remove_all(dir_); }

  RideProgress& progress() { return *engine::GameObject::Find("Gameplay")->GetComponent<RideProgress>(); }
  WinPanelTimes& panel() { return *ui().UIWin->GetComponent<WinPanelTimes>(); }
  std::vector<engine::GameObject*> Checkpoints() {
    std::vector<engine::GameObject*> found;
    for (engine::Transform* child : levels().CurrentItemlevel()->transform().children())
      if (child->gameObject().CompareTag("CheckPoint")) found.push_back(&child->gameObject());
    return found;
  }
  void PutBikeAt(const engine::Vec3& p, const engine::Quat& rotation = engine::mathf::Euler(0.0f, 90.0f, 0.0f)) {
    body().setPosition(p);
    body().setRotation(rotation);
    bike().transform().setRotation(rotation);
    body().setVelocity(engine::Vec3(0.0f));
    body().setAngularVelocity(engine::Vec3(0.0f));
  }
  // Runs frames until the ride scene has been reloaded through the loading panel; false after max seconds.
  bool RunUntilReloaded(double maxSeconds) {
    engine::GameObject* before = &Config::gameplayManager->gameObject();
    for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
      Step();
      if (Config::gameplayManager && &Config::gameplayManager->gameObject() != before && Config::gameplayManager->Bike) {
        Step();
        return true;
      }
    }
    return false;
  }
  // Seconds until the loading panel comes up; -1 within max seconds.
  double SecondsUntilRespawn(double maxSeconds) { return SecondsUntilLoadingShown(maxSeconds); }
  std::filesystem::path dir_;
};

TEST_F(RideProgressTest, AFinishStoresTheBestTimeAndItsGhostOnlyWhenItIsANewBest) {
  StartRide(MODE::FreeMode, 0);
  StepSeconds(1.2);
  PlaceBeforeFinish();
  ASSERT_TRUE(RunUntilWin());
  StepSeconds(0.1);
  LevelBest best = BestTimes::Best(MODE::FreeMode, 0);
  ASSERT_TRUE(best.time);
  const float firstTime = *best.time;
  EXPECT_NEAR(firstTime, 0.2f + 0.5f, 0.35f) << "the clock starts when the controls are given back";
  const ParTimes par = LevelPar::Of(&levels().CurrentItemlevel()->gameObject());
  ASSERT_GT(par[0], 0.0f) << "the shipped level has par times";
  EXPECT_EQ(best.stars, 3);

  GhostStore ghosts(dir_.string());
  RideTape ghost;
  std::optional<GhostEnd> end = ghosts.Load(MODE::FreeMode, 0, ghost);
  ASSERT_TRUE(end) << "a new best keeps its recording";
  EXPECT_EQ(ghost.mode, "free");
  EXPECT_EQ(ghost.level, 1);
  EXPECT_EQ(static_cast<std::size_t>(end->finishStep), ghost.steps.size());
  const auto written = std::filesystem::last_write_time(ghosts.File(MODE::FreeMode, 0));

  StepSeconds(2.1);
  ASSERT_TRUE(Shown(ui().UIWin));
  EXPECT_EQ(panel().textTime->text, BestTimes::Format(firstTime));
  EXPECT_EQ(panel().textBest->text, BestTimes::Format(firstTime));
  EXPECT_TRUE(Shown(panel().newBest));
  for (const auto& star : panel().stars) EXPECT_EQ(star->sprite.name, "star");
  EXPECT_EQ(panel().textNextStar->text, "") << "all three earned: nothing left to ask for";

  // The same level again, slower: the best and its recording stay.
  ui().OnclickReplay();
  ASSERT_TRUE(RunUntilReloaded(3.0));
  StepSeconds(1.2 + par[0]);  // slower than the third star asks, by more than the ride to the line takes
  PlaceBeforeFinish();
  ASSERT_TRUE(RunUntilWin());
  StepSeconds(2.2);
  ASSERT_TRUE(Shown(ui().UIWin));
  EXPECT_FLOAT_EQ(*BestTimes::Best(MODE::FreeMode, 0).time, firstTime);
  EXPECT_EQ(panel().textBest->text, BestTimes::Format(firstTime));
  EXPECT_NE(panel().textTime->text, panel().textBest->text);
  EXPECT_FALSE(Shown(panel().newBest));
  EXPECT_EQ(panel().textNextStar->text, "3 STARS UNDER " + BestTimes::Format(par[0]));
  EXPECT_EQ(std::filesystem::last_write_time(ghosts.File(MODE::FreeMode, 0)), written) << "no new recording";
}

TEST_F(RideProgressTest, RespawnPutsTheBikeBackAtTheLastCheckpointOrTheSpawnAndKeepsTheClock) {
  StartRide(MODE::FreeMode, 7);  // two checkpoints
  StepSeconds(1.2);
  const engine::Vec3 spawn = levels().CurrentItemlevel()->informationLevel.SpawnMotor->position();
  // None passed: the spawn.
  StepSeconds(0.5);
  ASSERT_TRUE(progress().Respawn());
  ASSERT_TRUE(RunUntilReloaded(2.0));
  EXPECT_LT(glm::length(bike().transform().position() - spawn), 0.3f);

  std::vector<engine::GameObject*> checkpoints = Checkpoints();
  ASSERT_EQ(checkpoints.size(), 2u);
  const engine::Vec3 cp = checkpoints[0]->transform().position();
  const std::string cpName = checkpoints[0]->name();  // the objects go with the reload
  StepSeconds(1.2);
  PutBikeAt(cp - engine::Vec3(0.0f, 1.1f, 0.0f));
  StepSeconds(0.5);
  ASSERT_EQ(Config::physicMotor->CurrentPosition.get(), &checkpoints[0]->transform());
  const long clock = progress().steps();
  ASSERT_GT(clock, 0);
  ASSERT_TRUE(progress().Respawn());
  EXPECT_FALSE(progress().Respawn()) << "one respawn at a time";
  ASSERT_TRUE(RunUntilReloaded(2.0));
  const engine::Vec3 at = bike().transform().position();
  EXPECT_NEAR(at.x, cp.x, 0.3f);
  EXPECT_NEAR(at.z, cp.z, 0.3f);
  EXPECT_NEAR(at.y, cp.y - 1.1f, 0.5f) << "on the road at the checkpoint, as at a spawn";
  EXPECT_GE(progress().steps(), clock) << "the clock carries on through a respawn";
  ASSERT_NE(Config::physicMotor->CurrentPosition.get(), nullptr);
  EXPECT_EQ(Config::physicMotor->CurrentPosition->gameObject().name(), cpName)
      << "the checkpoint stays the respawn point";
  EXPECT_FALSE(Config::physicMotor->Dead);
}

TEST_F(RideProgressTest, NoRespawnInTheAirAfterADeadZoneOrAfterTheFinish) {
  StartRide(MODE::FreeMode, 0);
  StepSeconds(1.2);
  PutBikeAt(bike().transform().position() + engine::Vec3(0.0f, 25.0f, 0.0f));
  StepSeconds(0.1);
  EXPECT_TRUE(progress().airborne());
  EXPECT_FALSE(progress().Respawn());
  progress().OnClickRespawn();  // the HUD's button
  Step(5);
  EXPECT_FALSE(Shown(ui().UILoading));

  StartRide(MODE::FreeMode, 0);
  StepSeconds(1.2);
  PlaceBeforeFinish();
  ASSERT_TRUE(RunUntilWin());
  EXPECT_FALSE(progress().Respawn()) << "after the finish";
}

// The bike's roll is held upright or upside down by its controller, so the real ride is checked for the
// other half of the rule: pushing without getting anywhere (the lying-down half is StuckWatch's own test).
TEST_F(RideProgressTest, ABikeThatGetsNowhereGoesBackAfterThreeSecondsButNotWhileItFalls) {
  StartRide(MODE::FreeMode, 0);
  StepSeconds(1.2);
  body().isKinematic = true;  // held in place, as against a wall
  bike().accelFwd = 1.0f;
  double seconds = SecondsUntilRespawn(6.0);
  EXPECT_GE(seconds, 3.0);
  EXPECT_LT(seconds, 3.6) << "3 s without progress, then the loading panel of the dead zones' path";

  // Dropped from 20 m with the throttle open: the fall makes no progress along the track but does not count.
  ASSERT_TRUE(RunUntilReloaded(2.0));
  StepSeconds(1.2);
  PutBikeAt(bike().transform().position() + engine::Vec3(0.0f, 20.0f, 0.0f));
  bike().accelFwd = 1.0f;
  body().isKinematic = false;
  seconds = SecondsUntilRespawn(10.0);
  const double fall = std::sqrt(2.0 * (20.0 - 1.5) / 9.81);
  EXPECT_TRUE(seconds < 0.0 || seconds >= 3.0 + fall - 0.1) << seconds;
}

}  // namespace
