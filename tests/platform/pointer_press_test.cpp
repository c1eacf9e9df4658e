// Presses on 3D objects: the ray through the pointer, the UI taking the press first, and the menu's
// turntable turning while dragged and waiting while upside down.
#include <gtest/gtest.h>

#include "frontend/roate3_d.h"
#include "platform/input.h"
#include "platform/pointer_press.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/scene_fixture.h"

namespace {

constexpr const char* kPressScene = R"({"objects":[
  {"name":"Main Camera","position":[0,1,-5],"components":[{"type":"Camera","fieldOfView":60}]},
  {"name":"Turntable","position":[0,1,0],"components":[{"type":"Roate3D","speedRotate":0.5}],"children":[
    {"name":"Hitbox","components":[{"type":"BoxCollider","size":[1,2,1]}]}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Button","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],
       "anchoredPosition":[0,0],"sizeDelta":[200,200]},{"type":"Image","raycastTarget":true},{"type":"Button"}]},
    {"name":"Backdrop","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
       {"type":"Image","raycastTarget":false}]}]}]})";

// Writes the pointer at the start of each frame, where an input source writes it.
class PointerSource final : public engine::Subsystem {
 public:
  engine::Vec2 position{0.0f};
  bool down = false;
  void RunPhase(engine::FramePhase, engine::Engine& engine) override {
    engine.input().SetPointer(position);
    engine.input().SetMouseButton(0, down);
  }
};

class PointerPressTest : public testing_support::SceneFixture {
 protected:
  PointerSource* pointer = nullptr;
  void SetUp() override {
    engine::Screen::SetSize(1280, 720);
    pointer = &engine().Install(std::make_unique<PointerSource>(), {engine::FramePhase::Input});
    Load(kPressScene);
    Step(3);  // colliders join the physics world with its first step
  }
  // The pointer goes down at a pixel this frame (and is held), as an input source reports it.
  void Press(engine::Vec2 pixel) {
    pointer->position = pixel;
    pointer->down = true;
  }
  engine::GameObject& Turntable() { return *engine::GameObject::Find("Turntable"); }
};

TEST_F(PointerPressTest, TheRayRunsFromTheCameraThroughThePixel) {
  engine::Camera& camera = *engine::Camera::main();
  engine::Ray centre = engine::PointerPress::ScreenPointToRay(camera, {640, 360});
  EXPECT_NEAR(centre.direction.z, 1.0f, 1e-4);
  EXPECT_NEAR(centre.origin.x, 0.0f, 1e-4);
  engine::Vec3 target(1.5f, 2.0f, 3.0f);
  engine::Vec3 pixel = camera.WorldToScreenPoint(target);
  engine::Ray ray = engine::PointerPress::ScreenPointToRay(camera, {pixel.x, pixel.y});
  engine::Vec3 toTarget = glm::normalize(target - ray.origin);
  EXPECT_GT(glm::dot(toTarget, ray.direction), 0.99999f);
}

TEST_F(PointerPressTest, APressOnTheModelHitsItAndTheUiTakesPressesFirst) {
  engine::Vec3 onModel = engine::Camera::main()->WorldToScreenPoint({0, 1, 0});
  EXPECT_FALSE(engine::PointerPress::IsOverUi({onModel.x, onModel.y})) << "a backdrop that is no target lets it through";
  EXPECT_TRUE(engine::PointerPress::IsOverUi({100, 100}));
  Press({onModel.x, onModel.y});
  Step();
  EXPECT_TRUE(Turntable().GetComponent<Roate3D>()->isPressed());

  pointer->down = false;
  Step();
  EXPECT_FALSE(Turntable().GetComponent<Roate3D>()->isPressed());
  // A button moved over the model takes the press.
  auto* button = engine::GameObject::Find("Canvas/Button")->GetComponent<engine::RectTransform>();
  button->anchoredPosition = engine::Vec2(onModel.x - 100.0f, onModel.y - 100.0f);
  Step();
  EXPECT_TRUE(engine::PointerPress::IsOverUi({onModel.x, onModel.y}));
  Press({onModel.x, onModel.y});
  Step();
  EXPECT_FALSE(Turntable().GetComponent<Roate3D>()->isPressed());
}

TEST_F(PointerPressTest, DraggingTurnsTheModelAboutItsUpAxisUntilItIsUpsideDown) {
  engine::Vec3 onModel = engine::Camera::main()->WorldToScreenPoint({0, 1, 0});
  Press({onModel.x, onModel.y});
  Step();
  pointer->position = engine::Vec2{onModel.x + 40.0f, onModel.y};
  Step();
  // 40 px x 0.5 along the camera's right (+x): -20 degrees about the model's up.
  EXPECT_NEAR(Turntable().transform().eulerAngles().y, 340.0f, 0.5f);

  Turntable().transform().setEulerAngles({180.0f, 0.0f, 0.0f});
  engine::Quat upsideDown = Turntable().transform().rotation();
  pointer->position = engine::Vec2{onModel.x + 80.0f, onModel.y};
  Step();
  EXPECT_NEAR(glm::dot(Turntable().transform().rotation(), upsideDown), 1.0f, 1e-5) << "no turn while upside down";
  Turntable().transform().setEulerAngles({0.0f, 0.0f, 0.0f});
  pointer->position = engine::Vec2{onModel.x + 100.0f, onModel.y};
  Step();
  EXPECT_NEAR(Turntable().transform().eulerAngles().y, 350.0f, 0.5f) << "the drag's last position was kept meanwhile";
}

}  // namespace
