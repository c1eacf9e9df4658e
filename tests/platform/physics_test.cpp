// The physics world run for real, headless, at the fixed step: bodies at rest, contacts delivered after the
// step, triggers that turn solid, layers, ray casts, rotation freezes in body axes, kinematic moves.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/component_registry.h"
#include "platform/physics.h"
#include "platform/physics_world.h"
#include "support/scene_fixture.h"

namespace {

using engine::Vec3;

// Counts the contact notifications it hears and notes whether they came while the world was stepping.
class ContactProbe : public engine::Component {
 public:
  int triggerEnters = 0, triggerExits = 0, collisionEnters = 0, collisionExits = 0;
  bool heardDuringStep = false;
  std::string lastOther;
  Vec3 lastNormal{0.0f};
  void OnTriggerEnter(engine::Collider& other) override {
    // The flag is sticky: one callback heard while stepping() is true keeps it true, however many
    // later ones arrive outside the step.
    heardDuringStep = heardDuringStep || engine::PhysicsWorld::Get().stepping();
    ++triggerEnters;
    lastOther = other.gameObject().name();
  }
  void OnTriggerExit(engine::Collider&) override { ++triggerExits; }
  void OnCollisionEnter(const engine::Collision& c) override {
    heardDuringStep = heardDuringStep || engine::PhysicsWorld::Get().stepping();
    ++collisionEnters;
    lastOther = c.gameObject->name();
    if (c.contactCount > 0) lastNormal = c.contacts[0].normal;
  }
  void OnCollisionExit(const engine::Collision&) override { ++collisionExits; }
};

// The slab is 1 high and centred at y -0.5, so its top face lies at y 0: a body at rest on it has
// its centre at half its own height.
constexpr const char* kGround =
    R"({"name":"Ground","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[40,1,40]}]})";

class PhysicsTest : public testing_support::SceneFixture {
 protected:
  // ContactProbe must be registered before a scene is loaded, since the JSON names components by
  // their type string. It has no fields for the JSON to set.
  PhysicsTest() {
    AddComponents([](engine::ComponentRegistry& registry) {
      registry.Add<ContactProbe>("ContactProbe", engine::NoFields);
    });
  }
  // Wraps a comma-separated list of objects into a scene and returns the last root. Put the ground
  // first and the object under test last; a load that yields no roots gives null.
  engine::GameObject* Make(const std::string& objectsJson) {
    auto roots = Load(std::string(R"({"objects":[)") + objectsJson + "]}");
    return roots.empty() ? nullptr : roots.back();
  }
  engine::PhysicsWorld& physics() { return engine::PhysicsWorld::Get(); }
};

TEST_F(PhysicsTest, BoxDroppedOnTheGroundComesToRestOnItsFace) {
  auto* box = Make(std::string(kGround) + R"(,{"name":"Box","position":[0,3,0],"components":[
      {"type":"Rigidbody","mass":10},{"type":"BoxCollider","size":[1,1,1]}]})");
  ASSERT_NE(box, nullptr);
  StepSeconds(3);
  // The box has half-height 0.5 above a ground top at 0; balanced on an edge its centre would be
  // higher, near 0.7.
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box->GetComponent<engine::Rigidbody>()->velocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsTest, CollisionIsDeliveredAfterTheStepWithTheOtherColliderAndItsNormal) {
  auto* box = Make(std::string(kGround) + R"(,{"name":"Box","position":[0,0.8,0],"components":[
      {"type":"Rigidbody","mass":1},{"type":"BoxCollider"},{"type":"ContactProbe"}]})");
  auto* probe = box->GetComponent<ContactProbe>();
  StepSeconds(1);
  EXPECT_EQ(probe->collisionEnters, 1);
  EXPECT_FALSE(probe->heardDuringStep);
  EXPECT_EQ(probe->lastOther, "Ground");
  // The normal points from the ground towards the box.
  EXPECT_GT(probe->lastNormal.y, 0.9f);
  // At 8 upwards for 0.2 s the box climbs about 1.6, less what gravity takes back, so contact has
  // ended when the exit is counted.
  box->GetComponent<engine::Rigidbody>()->setVelocity(Vec3(0, 8, 0));
  StepSeconds(0.2);
  EXPECT_EQ(probe->collisionExits, 1);
}

TEST_F(PhysicsTest, TriggerReportsEnterAndExitAndTurnsSolidWhenItsFlagChanges) {
  auto roots = Load(std::string(R"({"objects":[)") + kGround + R"(,
      {"name":"Bottle","position":[0,1,0],"components":[{"type":"BoxCollider","isTrigger":true,"size":[2,0.2,2]},
        {"type":"ContactProbe"}]},
      {"name":"Ball","position":[0,3,0],"components":[{"type":"Rigidbody"},{"type":"SphereCollider","radius":0.25},
        {"type":"ContactProbe"}]}]})");
  ASSERT_EQ(roots.size(), 3u);
  auto* bottle = roots[1]->GetComponent<ContactProbe>();
  auto* ball = roots[2]->GetComponent<ContactProbe>();
  StepSeconds(1.5);
  // The ball fell through the trigger onto the ground.
  EXPECT_EQ(bottle->triggerEnters, 1);
  // The trigger slab spans y 0.9 to 1.1, while the resting ball reaches from 0 to 0.5, so it must
  // have left the slab again.
  EXPECT_EQ(bottle->triggerExits, 1);
  EXPECT_EQ(ball->triggerEnters, 1);
  EXPECT_FALSE(bottle->heardDuringStep || ball->heardDuringStep);
  // The ball's probe met the bottle first and then the ground; both callbacks write lastOther, so
  // the later one shows.
  EXPECT_EQ(ball->lastOther, "Ground");
  EXPECT_NEAR(roots[2]->transform().position().y, 0.25f, 0.02f);

  // Solid now: a second drop lands on the bottle.
  roots[1]->GetComponent<engine::BoxCollider>()->isTrigger = false;
  roots[2]->GetComponent<engine::Rigidbody>()->setPosition(Vec3(0, 3, 0));
  StepSeconds(1.5);
  EXPECT_NEAR(roots[2]->transform().position().y, 1.1f + 0.25f, 0.02f);
}

TEST_F(PhysicsTest, LayersThatIgnoreEachOtherPassThrough) {
  Make(std::string(kGround));
  physics().IgnoreLayerCollision(0, 9, true);
  auto* ghost = Make(R"({"name":"Ghost","layer":9,"position":[0,2,0],"components":[
      {"type":"Rigidbody"},{"type":"SphereCollider","radius":0.25}]})");
  StepSeconds(1);
  // The ground's underside is at y -1, so a centre below that means the ball went right through
  // and did not just sink in.
  EXPECT_LT(ghost->transform().position().y, -1.0f);
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(9, 0));
}

TEST_F(PhysicsTest, SettingsFileSetsGravityAndTheCollisionMatrixAndSkipsWhatItCannotRead) {
  // The file refers to this layer by name, so the name has to exist before LoadSettings looks it
  // up.
  engine::layers::SetName(12, "Ghosts");
  std::string file = ::testing::TempDir() + "physics_settings_test.json";
  {
    std::ofstream out(file);
    out << R"({"gravity": [0, -5, 0], "ignoreLayerCollisions": [["Ghosts", 0], ["NoSuchLayer", 1], [3, 4]]})";
  }
  engine::PhysicsWorld world;
  world.LoadSettings(file);
  EXPECT_EQ(world.gravity(), Vec3(0, -5, 0));
  EXPECT_FALSE(world.LayersCollide(12, 0));
  EXPECT_FALSE(world.LayersCollide(0, 12));
  // This pair comes after the unreadable one in the list, so it shows that loading carried on past
  // the bad entry.
  EXPECT_FALSE(world.LayersCollide(4, 3));
  EXPECT_TRUE(world.LayersCollide(1, 1));
  // Bit n of the mask stands for layer n; bit 0 is clear because layers 12 and 0 ignore each
  // other.
  EXPECT_EQ(world.CollisionMask(12) & 1, 0);
  bool logged = false;
  for (const auto& line : device().logLines) logged = logged || line.find("NoSuchLayer") != std::string::npos;
  EXPECT_TRUE(logged);
  // Layer names are set through a free function, not through the local world, so the test clears
  // its own name again.
  engine::layers::SetName(12, "");
}

TEST_F(PhysicsTest, RaycastFindsTheNearestHitWithLayerMaskAndTriggerChoice) {
  // Three slabs 0.2 thick are stacked under the ray, with top faces at y 0.1, 2.1 and 4.1. An
  // expected distance is the ray's start at 10 minus one of those tops.
  Load(R"({"objects":[
      {"name":"Low","position":[0,0,0],"components":[{"type":"BoxCollider","size":[2,0.2,2]}]},
      {"name":"Mid","layer":9,"position":[0,2,0],"components":[{"type":"BoxCollider","size":[2,0.2,2]}]},
      {"name":"Zone","position":[0,4,0],"components":[{"type":"BoxCollider","isTrigger":true,"size":[2,0.2,2]}]}]})");
  struct Case {
    int mask;
    engine::QueryTriggerInteraction triggers;
    const char* expected;
    float distance;
  };
  // Ignoring triggers, the ray passes Zone and stops at Mid; accepting them, Zone is nearer.
  // Clearing bit 9 removes Mid and leaves Low. A mask of bit 5 alone matches none of the objects,
  // and an empty name means a miss.
  const Case cases[] = {
      {engine::Physics::kDefaultRaycastLayers, engine::QueryTriggerInteraction::Ignore, "Mid", 10.0f - 2.1f},
      {engine::Physics::kDefaultRaycastLayers, engine::QueryTriggerInteraction::Collide, "Zone", 10.0f - 4.1f},
      {~(1 << 9), engine::QueryTriggerInteraction::Ignore, "Low", 10.0f - 0.1f},
      {1 << 5, engine::QueryTriggerInteraction::Collide, "", 0.0f},
  };
  for (const Case& c : cases) {
    engine::RaycastHit hit;
    bool found = engine::Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit, 100.0f, c.mask, c.triggers);
    SCOPED_TRACE(c.expected);
    ASSERT_EQ(found, std::string(c.expected) != "");
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  }
  // From y 10 a length of 5 ends at y 5, short of the highest slab top at 4.1.
  EXPECT_FALSE(engine::Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 5.0f));
}

TEST_F(PhysicsTest, FreezeRotationZHoldsTheBodysOwnRollAxisWhicheverWayItFaces) {
  // Turned to face +X, the body's roll axis is the world X axis.
  auto* body = Make(R"({"name":"Bike","position":[0,5,0],"rotation":[0,90,0],"components":[
      {"type":"Rigidbody","useGravity":false,"constraints":64,"angularDrag":0},{"type":"BoxCollider","size":[0.4,0.6,1.6]}]})");
  auto* rb = body->GetComponent<engine::Rigidbody>();
  Step(2);
  rb->AddTorque(Vec3(500, 0, 0), engine::ForceMode::Impulse);   // about its roll axis: held
  rb->AddTorque(Vec3(0, 0, 50), engine::ForceMode::Impulse);    // about its pitch axis: free
  StepSeconds(0.5);
  Vec3 forward = body->transform().forward();
  Vec3 right = body->transform().right();
  // Pitching turns the body about its right axis and leaves that axis level, while rolling tips
  // it. So right.y shows roll and forward.y shows pitch, with either sign.
  EXPECT_NEAR(right.y, 0.0f, 1e-3f) << "rolled";
  EXPECT_GT(std::fabs(forward.y), 0.1f) << "did not pitch";
}

TEST_F(PhysicsTest, MoveRotationOfADynamicBodyLandsAtTheNextStep) {
  auto* body = Make(R"({"name":"B","position":[0,5,0],"components":[{"type":"Rigidbody","useGravity":false},
      {"type":"BoxCollider"}]})");
  auto* rb = body->GetComponent<engine::Rigidbody>();
  Step(2);
  engine::Quat target = engine::mathf::Euler(0, 45, 0);
  rb->MoveRotation(target);
  // The quaternions q and -q are the same rotation, hence the absolute value. Still unrotated, the
  // body gives cos(22.5 degrees), about 0.92, against the 45 degree target.
  EXPECT_LT(std::fabs(glm::dot(body->transform().rotation(), target)), 0.99f);
  Step(2);
  EXPECT_GT(std::fabs(glm::dot(body->transform().rotation(), target)), 0.9999f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesWhatItMeets) {
  Make(std::string(kGround));
  auto* pusher = Make(R"({"name":"Pusher","position":[-3,0.5,0],"components":[
      {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider"}]})");
  auto* crate = Make(R"({"name":"Crate","position":[0,0.5,0],"components":[
      {"type":"Rigidbody","mass":1},{"type":"BoxCollider"}]})");
  Step(10);
  for (int i = 0; i < 120; ++i) {
    // 120 moves of 0.03 carry the pusher 3.6, from x -3 to 0.6, beyond where the crate's centre
    // began, so the crate has to be pushed along ahead of it.
    pusher->transform().Translate(Vec3(0.03f, 0, 0), engine::Space::World);
    Step();
  }
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-5f);
  EXPECT_GT(crate->transform().position().x, 1.0f);
}

TEST_F(PhysicsTest, MovingTheCentreOfMassKeepsTheObjectWhereItIs) {
  auto* body = Make(R"({"name":"B","position":[1,2,3],"rotation":[0,30,0],"components":[
      {"type":"Rigidbody","useGravity":false},{"type":"BoxCollider","size":[1,1,2]}]})");
  auto* rb = body->GetComponent<engine::Rigidbody>();
  Step(2);
  rb->SetCenterOfMass(Vec3(0, -0.6f, 0.5f));
  Step(2);
  // If the object's position followed its centre of mass, it would move by the length of the
  // offset, about 0.78.
  EXPECT_NEAR(glm::length(body->transform().position() - Vec3(1, 2, 3)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - body->transform().TransformPoint(Vec3(0, -0.6f, 0.5f))), 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, ContinuousCollisionStopsAFastBallAtThinGround) {
  Make(R"({"name":"Sheet","components":[{"type":"BoxCollider","size":[20,0.05,20]}]})");
  auto* ball = Make(R"({"name":"Ball","position":[0,5,0],"components":[
      {"type":"Rigidbody","collisionDetectionMode":1},{"type":"SphereCollider","radius":0.1}]})");
  Step(1);
  // At 150 the ball covers its own diameter plus the sheet's thickness, 0.25 together, in under 2
  // ms, so checking positions at step ends alone could miss the sheet.
  ball->GetComponent<engine::Rigidbody>()->setVelocity(Vec3(0, -150, 0));
  StepSeconds(1);
  EXPECT_GT(ball->transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, StaticMeshColliderOfAProceduralShapeIsSolid) {
  // The 90 degree turn about X lays the 4-long side along z, so the shape reaches from z -2 to 2:
  // a ray at 1.9 hits and one at 2.2 misses. Its other sides are 1, which puts the top at y 0.5.
  Make(R"({"name":"Bump","rotation":[90,0,0],"components":[{"type":"MeshCollider","shape":1,"size":[1,4,1]}]})");
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 0.02f);
  ASSERT_TRUE(engine::Physics::Raycast(Vec3(0, 5, 1.9f), Vec3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 0.02f);
  EXPECT_FALSE(engine::Physics::Raycast(Vec3(0, 5, 2.2f), Vec3(0, -1, 0), hit));
}

}  // namespace
