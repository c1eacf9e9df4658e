// The wheel model on the real physics world: the friction curve, rest at the target position, the signs of
// both slips, spin from motor torque against the wheel's inertia, brakes that hold.
#include <gtest/gtest.h>

#include "platform/physics.h"
#include "platform/physics_world.h"
#include "platform/wheel_collider.h"
#include "support/scene_fixture.h"

namespace {

using engine::Vec3;

// Checks the friction curve by itself, then a wheel at work under a cart in the physics world.
// SetUp loads the ground and the cart, brakes both wheels and steps two seconds, so each cart test
// starts from a settled cart with its brakes on. A test then sets torque, steering or velocity,
// steps the world, and reads the ground hit, the rpm or the pose. Tests that need rolling wheels
// must release the brakes first.
TEST(WheelFrictionCurveTest, RisesToTheExtremumFallsToTheAsymptoteAndStaysFlat) {
  engine::WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
  struct Point {
    float slip, value;
  };
  // Values are scaled by the last parameter, 2: the peak 1.0 reads 2.0 and the tail 0.5 reads 1.0.
  // The rise is not a straight line, since half the peak's slip already gives 1.5. A negative slip
  // gives the same value as a positive one.
  const Point points[] = {{0.0f, 0.0f}, {0.2f, 1.5f}, {0.4f, 2.0f}, {0.6f, 1.5f},
                          {0.8f, 1.0f}, {3.0f, 1.0f}, {-0.4f, 2.0f}};
  for (const Point& p : points) EXPECT_NEAR(c.Evaluate(p.slip), p.value, 1e-5f) << p.slip;
  // Monotonic on each piece.
  for (float s = 0.0f; s < 0.39f; s += 0.01f) EXPECT_LT(c.Evaluate(s), c.Evaluate(s + 0.01f));
  // Stops before 0.79 so that the second sample stays below 0.8, where the curve turns flat and
  // would no longer fall.
  for (float s = 0.41f; s < 0.79f; s += 0.01f) EXPECT_GT(c.Evaluate(s), c.Evaluate(s + 0.01f));
}

// A 200 kg cart on two wheels (front and back), facing +Z, on flat ground.
class WheelColliderTest : public testing_support::SceneFixture {
 protected:
  void SetUp() override {
    // The ground's top is at y = 0. The wheels hang from y = 0.5, so with the full 0.2 of travel
    // out their centres are at 0.3, one radius up: they just touch, and the cart sinks from there.
    auto roots = Load(R"({"objects":[
        {"name":"Ground","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[400,1,400]}]},
        {"name":"Cart","position":[0,0.8,0],"components":[
          {"type":"Rigidbody","mass":200,"inertiaTensor":[40,40,10],"constraints":64,"angularDrag":5},
          {"type":"BoxCollider","size":[0.4,0.3,1.4]}],
         "children":[
          {"name":"Front","position":[0,-0.3,0.7],"components":[{"type":"WheelCollider","radius":0.3,"mass":20,
            "suspensionDistance":0.2,"suspensionSpring":{"spring":30000,"damper":3000,"targetPosition":0.5}}]},
          {"name":"Back","position":[0,-0.3,-0.7],"components":[{"type":"WheelCollider","radius":0.3,"mass":20,
            "suspensionDistance":0.2,"suspensionSpring":{"spring":30000,"damper":3000,"targetPosition":0.5}}]}]}]})");
    ASSERT_EQ(roots.size(), 2u);
    cart = roots[1];
    body = cart->GetComponent<engine::Rigidbody>();
    front = engine::GameObject::Find("Cart/Front")->GetComponent<engine::WheelCollider>();
    back = engine::GameObject::Find("Cart/Back")->GetComponent<engine::WheelCollider>();
    for (auto* w : {front, back}) w->brakeTorque = 500.0f;
    StepSeconds(2.0);
  }
  engine::GameObject* cart = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::WheelCollider* front = nullptr;
  engine::WheelCollider* back = nullptr;
};

TEST_F(WheelColliderTest, RestsAtTheTargetPositionCarryingItsShareOfTheWeight) {
  for (auto* w : {front, back}) {
    engine::WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    // The wheels sit 0.7 ahead of and behind the centre, so each carries half of the 200 kg, a
    // force of about 981 N.
    EXPECT_NEAR(w->sprungMass(), 100.0f, 0.5f);
    EXPECT_NEAR(hit.force, 100.0f * 9.81f, 15.0f);
    Vec3 p;
    engine::Quat q;
    w->GetWorldPose(p, q);
    // Half the travel out: the wheel centre a radius above the ground.
    EXPECT_NEAR(p.y, 0.3f, 0.005f);
    // Target position 0.5 of 0.2 travel leaves the wheel 0.1 below its mount.
    EXPECT_NEAR(w->transform().position().y - p.y, 0.1f, 0.005f);
  }
}

TEST_F(WheelColliderTest, MotorTorqueSpinsTheWheelAndDrivesTheBodyForward) {
  for (auto* w : {front, back}) w->brakeTorque = 0.0f;
  back->motorTorque = 300.0f;
  StepSeconds(1.0);
  EXPECT_GT(body->velocity().z, 1.0f);
  engine::WheelHit hit;
  ASSERT_TRUE(back->GetGroundHit(hit));
  EXPECT_GT(hit.forwardSlip, 0.0f) << "driving: the tread runs ahead of the ground";
  EXPECT_GT(back->rpm(), front->rpm());
  // Coasting, the free front wheel rolls with the ground: rpm = v / (2 pi r) * 60.
  back->motorTorque = 0.0f;
  StepSeconds(0.5);
  // At 3 m/s, for example, a 0.3 m wheel turns 1.59 times a second, about 95 rpm.
  float rolling = body->velocity().z / (2.0f * engine::mathf::kPi * 0.3f) * 60.0f;
  EXPECT_NEAR(front->rpm(), rolling, 0.02f * rolling);
}

TEST_F(WheelColliderTest, BrakingLocksTheWheelsAndTheSlipGoesNegative) {
  for (auto* w : {front, back}) w->brakeTorque = 0.0f;
  body->setVelocity(Vec3(0, 0, 15));
  // Only the body was given speed; this time lets the wheels spin up before the brakes go on.
  StepSeconds(0.3);
  for (auto* w : {front, back}) w->brakeTorque = 5000.0f;
  StepSeconds(0.1);
  engine::WheelHit hit;
  ASSERT_TRUE(back->GetGroundHit(hit));
  EXPECT_LT(hit.forwardSlip, -0.5f);
  StepSeconds(4.0);
  EXPECT_NEAR(body->velocity().z, 0.0f, 0.05f);
  EXPECT_NEAR(back->rpm(), 0.0f, 0.5f);
}

TEST_F(WheelColliderTest, SidewaysSlipIsPositiveWhenTheTyreSlidesToItsRight) {
  struct Case {
    float push, sign;
  };
  const Case cases[] = {{4.0f, 1.0f}, {-4.0f, -1.0f}};
  for (const Case& c : cases) {
    body->setVelocity(Vec3(c.push, 0, 0));  // +X is the cart's right
    // Two frames only, so the slip is read while the cart still slides.
    StepSeconds(1.0 / 60.0 * 2);
    engine::WheelHit hit;
    ASSERT_TRUE(front->GetGroundHit(hit));
    EXPECT_EQ(hit.sidewaysSlip > 0.0f ? 1.0f : -1.0f, c.sign);
    EXPECT_GT(std::fabs(hit.sidewaysSlip), 0.5f);
    // The direction stays the cart's right in both cases; the slip's sign alone tells which way it
    // slides.
    EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-3f);
    StepSeconds(2.0);
    EXPECT_NEAR(body->velocity().x, 0.0f, 0.05f) << "grip stops the slide";
  }
}

TEST_F(WheelColliderTest, SteeringRightTurnsTheCartRight) {
  for (auto* w : {front, back}) w->brakeTorque = 0.0f;
  body->setVelocity(Vec3(0, 0, 8));
  front->steerAngle = 20.0f;
  StepSeconds(1.0);
  EXPECT_GT(body->velocity().x, 0.5f);
  EXPECT_GT(cart->transform().eulerAngles().y, 5.0f);
}

TEST_F(WheelColliderTest, ADisabledWheelLetsGoOfTheGround) {
  front->setEnabled(false);
  back->setEnabled(false);
  StepSeconds(1.0);
  EXPECT_FALSE(front->isGrounded());
  // The box is 0.3 high, so lying on the ground its centre is near 0.15, against about 0.7 on the
  // wheels.
  EXPECT_LT(cart->transform().position().y, 0.2f);  // the body's own box is on the ground now
}

}  // namespace
