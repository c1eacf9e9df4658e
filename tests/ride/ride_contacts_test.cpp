// The bike's contacts with the shipped levels' trigger objects: dead zones and their 2 s of game time, a dead
// zone after the finish, coins (and how they spin), bottles, checkpoints, a jump's slow-motion zone, and the
// order of the two camera contracts.
#include <gtest/gtest.h>

#include <cmath>

#include "bike/change_camera.h"
#include "platform/component_registry.h"
#include "platform/time.h"
#include "ride/i_collider_camera.h"
#include "ride/i_win.h"
#include "ride_fixture.h"

namespace {

using testing_support::RideFixture;

// Offers both camera contracts and notes the order it is called in.
class BothContracts : public engine::Component, public IColliderCamera, public IWin {
 public:
  static inline std::vector<std::string> calls;
  void CameraSlow() override { calls.push_back("CameraSlow"); }
  void CameraWin() override { calls.push_back("CameraWin"); }
};

class RideContactsTest : public RideFixture {
 protected:
  engine::GameObject& LevelChild(const std::string& name) {
    engine::Transform* t = levels().itemlevelFree->transform().Find(name);
    EXPECT_NE(t, nullptr) << name;
    return t->gameObject();
  }
  // Just inside the top of the volume below the track (a body wholly inside a box makes no contact).
  engine::Vec3 VoidTop() {
    engine::GameObject& zone = LevelChild("Void");
    float top = zone.transform().position().y + zone.GetComponent<engine::BoxCollider>()->size.y / 2.0f;
    return engine::Vec3(20.0f, top - 0.3f, 0.0f);
  }
  // Teleports the bike's body so that its centre is at p, and lets the physics steps notice it.
  void PutBikeAt(const engine::Vec3& p) {
    body().setPosition(p);
    body().setVelocity(engine::Vec3(0.0f));
    const double until = engine().clock().fixedTime() + 1.5 * engine().clock().fixedDeltaTime();
    while (engine().clock().fixedTime() < until) Step();
  }
};

TEST_F(RideContactsTest, DeadZoneShowsTheLoadingPanelAfterTwoSecondsOfGameTimeAlsoInSlowMotion) {
  for (float scale : {1.0f, 0.25f}) {
    SCOPED_TRACE(scale);
    StartRide(MODE::FreeMode, 0);
    engine::Engine::current().clock().setTimeScale(scale);
    const double before = engine().clock().time();
    PutBikeAt(VoidTop());
    ASSERT_TRUE(Config::physicMotor->Dead);
    const double sinceContact = engine().clock().time() - before;  // at most a step and a half since
    EXPECT_TRUE(bike().crash);
    const double seconds = sinceContact + SecondsUntilLoadingShown(3.0);
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 2.0 + 0.03 + scale / 60.0) << "2 s of game time after the contact, whatever the time scale";
    engine::Engine::current().clock().setTimeScale(1.0f);
    StepSeconds(0.5);
    EXPECT_FALSE(Config::physicMotor->Dead) << "the reloaded ride starts afresh";
  }
}

TEST_F(RideContactsTest, DeadZoneAfterTheFinishChangesNothing) {
  StartRide(MODE::FreeMode, 0);
  StepSeconds(1.2);
  PlaceBeforeFinish();
  ASSERT_TRUE(RunUntilWin());
  PutBikeAt(VoidTop());
  StepSeconds(3.0);
  EXPECT_FALSE(Config::physicMotor->Dead);
  EXPECT_FALSE(bike().crash);
  EXPECT_FALSE(Shown(ui().UILoading));
  EXPECT_TRUE(Shown(ui().UIWin));
}

TEST_F(RideContactsTest, CoinsOnlyPlayTheirEffectBottlesTurnSolidCheckpointsMoveTheRespawn) {
  StartRide(MODE::FreeMode, 7);  // the night city: coins, bottles and two checkpoints
  const int before = wallet();
  engine::GameObject* coin = nullptr;
  engine::GameObject* bottle = nullptr;
  std::vector<engine::GameObject*> checkpoints;
  for (engine::Transform* child : levels().itemlevelFree->transform().children()) {
    engine::GameObject& o = child->gameObject();
    if (!coin && o.CompareTag("Coin")) coin = &o;
    if (!bottle && o.CompareTag("Bottle")) bottle = &o;
    if (o.CompareTag("CheckPoint")) checkpoints.push_back(&o);
  }
  ASSERT_TRUE(coin && bottle);
  ASSERT_EQ(checkpoints.size(), 2u);

  PutBikeAt(coin->transform().position());
  EXPECT_TRUE(coin->activeSelf()) << "the coin is not touched";
  EXPECT_EQ(wallet(), before) << "track coins are only an effect";
  ASSERT_TRUE(Config::physicMotor->SfxCoin);
  EXPECT_TRUE(Config::physicMotor->SfxCoin->isPlaying());

  auto* box = bottle->GetComponent<engine::BoxCollider>();
  ASSERT_TRUE(box->isTrigger);
  PutBikeAt(bottle->transform().position() + engine::Vec3(0.0f, 0.5f, 0.0f));
  EXPECT_FALSE(box->isTrigger) << "a touched bottle becomes a solid obstacle";

  for (engine::GameObject* cp : checkpoints) PutBikeAt(cp->transform().position() - engine::Vec3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(Config::physicMotor->CurrentPosition.get(), &checkpoints[1]->transform());
  EXPECT_FALSE(Config::physicMotor->Dead);
}

TEST_F(RideContactsTest, TrackCoinsSpinAboutTheUprightWhileWhatTheBikeTouchesStaysSquareToTheRoad) {
  StartRide(MODE::StuntMode, 0);
  engine::GameObject* coin = nullptr;
  for (engine::Transform* child : levels().itemLevelStunt->transform().children())
    if (!coin && child->gameObject().CompareTag("Coin")) coin = &child->gameObject();
  ASSERT_NE(coin, nullptr);
  engine::Transform* look = coin->transform().Find("Look");
  ASSERT_NE(look, nullptr);
  const engine::Quat lookBefore = look->rotation(), triggerBefore = coin->transform().rotation();
  for (int frame = 0; frame < 30; ++frame) Step();  // half a second
  const engine::Quat turn = look->rotation() * glm::inverse(lookBefore);
  EXPECT_NEAR(glm::degrees(glm::angle(turn)), 90.0f, 2.0f) << "half a turn a second";
  EXPECT_GT(std::fabs(glm::axis(turn).y), 0.999f) << "about the upright";
  EXPECT_EQ(coin->transform().rotation(), triggerBefore);
}

TEST_F(RideContactsTest, TheBikeRidingIntoAJumpsSlowMotionZoneSlowsTheGameAndTheCameraWatchesThatZone) {
  StartRide(MODE::FreeMode, 4);  // the forest, with one jump
  ChangeCamera* zone = nullptr;
  for (engine::Transform* child : levels().itemlevelFree->transform().children()) {
    if ((zone = child->gameObject().GetComponent<ChangeCamera>())) break;
  }
  ASSERT_NE(zone, nullptr);
  ASSERT_TRUE(zone->CameraPosition);
  const engine::Vec3 size = zone->GetComponent<engine::BoxCollider>()->size;
  // Across the zone's near face, low down, as the bike comes up the kicker.
  PutBikeAt(zone->transform().position() - engine::Vec3(size.x / 2.0f, size.y / 2.0f - 1.0f, 0.0f));
  EXPECT_TRUE(zone->isSlow);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), zone->timeSlow);
  EXPECT_EQ(Config::changeCamera.get(), zone);
}

TEST_F(RideContactsTest, AnObjectWithBothCameraContractsHasBothCalledCameraZoneFirst) {
  StartRide(MODE::FreeMode, 0);
  BothContracts::calls.clear();
  engine::GameObject& zone = world().CreateObject("Both");
  zone.transform().setPosition(engine::Vec3(30.0f, 2.0f, 0.0f));
  auto& box = zone.AddComponent<engine::BoxCollider>();
  box.isTrigger = true;
  box.size = engine::Vec3(2.0f, 4.0f, 8.0f);
  zone.AddComponent<BothContracts>();
  zone.setTag("CheckPoint");
  PutBikeAt(engine::Vec3(30.0f, 0.9f, 0.0f));
  EXPECT_EQ(BothContracts::calls, (std::vector<std::string>{"CameraSlow", "CameraWin"}));
  EXPECT_EQ(Config::physicMotor->CurrentPosition.get(), &zone.transform()) << "and the tag still acts";
}

}  // namespace
