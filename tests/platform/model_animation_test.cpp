// A model's node tree as scene objects that data can name and add to, and clips played, blended and
// written to those objects in the Animate phase.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation.h"
#include "platform/component_registry.h"
#include "platform/model.h"
#include "platform/render.h"
#include "support/scene_fixture.h"
#include "support/test_model.h"

namespace {

using engine::Quat;
using engine::Vec3;

// Stands for any component that names a model's part (a bike's wheel, a light's socket).
struct NodeLink : engine::Component {
  engine::Ref<engine::Transform> target;
};


// The knee's turn about z in degrees (negative: the mirrored glTF turn).
float KneeAngle(const engine::Transform& knee) {
  Quat q = knee.localRotation();
  return 2.0f * std::atan2(q.z, q.w) * engine::mathf::kRad2Deg;
}

class ModelSceneTest : public testing_support::SceneFixture {
 protected:
  ModelSceneTest() {
    AddComponents([](engine::ComponentRegistry& registry) {
      registry.Add<NodeLink>("TestNodeLink", [](engine::FieldTable<NodeLink>& f) { f.field("target", &NodeLink::target); });
    });
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing_support::AddTestModel("models/leg.gltf", error)) << error;
  }

  engine::GameObject* LoadRider(const std::string& animation) {
    auto roots = Load(R"({"objects": [
      {"name": "Rider", "layer": 9, "components": [
         {"type": "Model", "model": "models/leg.gltf"})" + animation + R"(,
         {"type": "TestNodeLink", "target": "Rider/Rig/Hip/Knee"}],
       "children": [
         {"name": "Rig", "children": [{"name": "Hip", "children": [{"name": "Knee", "children": [
           {"name": "Lamp", "components": [{"type": "Light", "lightType": 1}]}]}]}]}]}]})");
    return roots.empty() ? nullptr : roots[0];
  }
};

TEST_F(ModelSceneTest, NodesBecomeObjectsThatDataNamesAndAddsTo) {
  engine::GameObject* rider = LoadRider("");
  ASSERT_TRUE(rider);
  auto* model = rider->GetComponent<engine::Model>();
  ASSERT_TRUE(model && model->asset());
  EXPECT_EQ(model->nodeCount(), 5);

  engine::Transform* knee = rider->transform().Find("Rig/Hip/Knee");
  ASSERT_TRUE(knee);
  EXPECT_EQ(model->FindNode("Knee"), knee);
  EXPECT_EQ(knee->localPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(knee->gameObject().layer(), 9);  // parts collide and draw as their model's object
  EXPECT_EQ(rider->GetComponent<NodeLink>()->target.get(), knee);

  // The data's Lamp is the model's Lamp, with the data's light on it: one object, not two.
  ASSERT_EQ(knee->childCount(), 1);
  engine::Transform* lamp = knee->GetChild(0);
  EXPECT_EQ(lamp, model->FindNode("Lamp"));
  EXPECT_TRUE(lamp->gameObject().GetComponent<engine::Light>());
  EXPECT_FLOAT_EQ(lamp->localPosition().x, -0.5f);

  // A clone rebuilds the tree once and its link points into the clone.
  engine::GameObject* copy = engine::Instantiate(*rider);
  ASSERT_TRUE(copy);
  engine::Transform* copyKnee = copy->transform().Find("Rig/Hip/Knee");
  ASSERT_TRUE(copyKnee);
  EXPECT_NE(copyKnee, knee);
  EXPECT_EQ(copy->transform().childCount(), 1);
  EXPECT_EQ(copyKnee->childCount(), 1);
  EXPECT_EQ(copy->GetComponent<NodeLink>()->target.get(), copyKnee);
  EXPECT_EQ(copy->GetComponent<engine::Model>()->FindNode("Knee"), copyKnee);
}

// A scene seats something on a template's model part: the instance's children add to the template's.
TEST_F(ModelSceneTest, AnInstanceAddsChildrenToItsTemplatesParts) {
  engine().templates().Add("things/Walker", engine::Json::parse(R"({"name": "Walker", "children": [
      {"name": "Model", "components": [{"type": "Model", "model": "models/leg.gltf"}]}]})"));
  auto roots = Load(R"({"objects": [{"template": "things/Walker", "name": "W", "position": [5, 0, 0], "children": [
      {"name": "Model", "children": [{"name": "Rig", "children": [{"name": "Hip", "children": [
        {"name": "Passenger", "position": [0, 0.5, 0],
         "components": [{"type": "TestNodeLink", "target": "W/Model/Rig/Hip/Knee"}]}]}]}]}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  engine::Transform& w = roots[0]->transform();
  ASSERT_EQ(w.childCount(), 1) << "the template's Model got the children, no second Model";
  engine::Transform* passenger = w.Find("Model/Rig/Hip/Passenger");
  ASSERT_TRUE(passenger);
  EXPECT_EQ(w.Find("Model/Rig/Hip")->childCount(), 2);  // Knee and the passenger
  EXPECT_EQ(passenger->position(), Vec3(5, 0.5f, 0));
  EXPECT_EQ(passenger->gameObject().GetComponent<NodeLink>()->target.get(), w.Find("Model/Rig/Hip/Knee"));
}

TEST_F(ModelSceneTest, AMissingModelRefusesTheFileNamingTheField) {
  int handle = world().CreateScene("Bad", -1);
  try {
    engine::BuildSceneObjects(world(),
                              engine::Json::parse(R"({"objects": [{"name": "Thing", "components": [
                                  {"type": "Model", "model": "../outside.glb"}]}]})"),
                              handle, "Bad.json");
    FAIL() << "the file was taken";
  } catch (const engine::DataError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("Bad.json: object 'Thing': component 'Model': field 'model'"), std::string::npos)
        << message;
  }
}

// Layers at their weights, looping and once, at the game clock's pace.
TEST_F(ModelSceneTest, ClipsPlayLoopedOrOnceAndBlendByWeight) {
  engine::GameObject* rider = LoadRider(R"(, {"type": "Animation", "clip": "Bend"})");
  ASSERT_TRUE(rider);
  auto* animation = rider->GetComponent<engine::Animation>();
  engine::Transform* knee = rider->transform().Find("Rig/Hip/Knee");
  engine::Transform* lamp = rider->transform().Find("Rig/Hip/Knee/Lamp");
  lamp->setLocalPosition(Vec3(3, 3, 3));  // no clip animates the lamp: code's placement stays

  Step(30);  // 0.5 s of the one-second bend, looping
  EXPECT_NEAR(KneeAngle(*knee), -45.0f, 0.5f);
  Step(45);  // 1.25 s: round again to a quarter
  EXPECT_NEAR(KneeAngle(*knee), -22.5f, 0.5f);
  EXPECT_TRUE(animation->isPlaying(0));
  EXPECT_EQ(lamp->localPosition(), Vec3(3, 3, 3));

  // Slow motion slows the clip with the game clock.
  engine::Time::setTimeScale(0.5f);
  Step(30);
  EXPECT_NEAR(KneeAngle(*knee), -45.0f, 0.5f);
  engine::Time::setTimeScale(1.0f);

  // Once: holds the last pose and says it has ended.
  ASSERT_TRUE(animation->Play("Bend", engine::WrapMode::Once));
  animation->Evaluate(3.0f);
  EXPECT_NEAR(KneeAngle(*knee), -90.0f, 0.1f);
  EXPECT_FALSE(animation->isPlaying(0));

  // Weights: half of the bend over the rest pose; then a second layer half over the finished first.
  animation->SetWeight(0, 0.5f);
  animation->Evaluate(0.0f);
  EXPECT_NEAR(KneeAngle(*knee), -45.0f, 0.1f);
  animation->SetWeight(0, 1.0f);
  ASSERT_TRUE(animation->Play("Bend", engine::WrapMode::Loop, 0.5f, 1));  // at 0 s: straight
  animation->Evaluate(0.0f);
  EXPECT_NEAR(KneeAngle(*knee), -45.0f, 0.1f);
  // The pose it keeps is the one it wrote.
  int kneeNode = rider->GetComponent<engine::Model>()->asset()->FindNode("Knee");
  ASSERT_GE(kneeNode, 0);
  const engine::NodePose& kept = animation->pose().at(static_cast<size_t>(kneeNode));
  EXPECT_EQ(kept.rotation, knee->localRotation());
  EXPECT_EQ(kept.position, knee->localPosition());

  EXPECT_FALSE(animation->Play("Dance"));
  EXPECT_FLOAT_EQ(animation->ClipLength("Lift"), 2.0f);
}

}  // namespace
