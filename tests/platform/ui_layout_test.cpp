// Anchored layout: objects keep to the screen edges they are anchored to and scale with the window, world
// positions of UI objects are screen pixels, and a move made through the Transform (a tween) is kept.
#include <gtest/gtest.h>

#include "platform/tween.h"
#include "platform/ui.h"
#include "support/scene_fixture.h"

namespace {

using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;

// Compares where the layout puts anchored objects with screen pixels worked out by hand, counted
// from the bottom-left corner. The fixture loads one canvas with a corner-anchored object, a
// stretched panel and objects nested inside it. Tests change the window size, a transform or an
// anchored position, then step the engine so that the layout catches up, and read the result
// through OnScreen or the transform's position. Positions must not be read before that step.
struct ScreenRect {
  Vec2 min, max;
};

// Turns the two opposite corners of the local rectangle into world positions. This describes the
// whole rectangle only while the object is not rotated, which holds for this scene.
ScreenRect OnScreen(const RectTransform& rt) {
  Vec3 lo = rt.transform().TransformPoint(Vec3(rt.rectMin(), 0.0f));
  Vec3 hi = rt.transform().TransformPoint(Vec3(rt.rectMax(), 0.0f));
  return {Vec2(lo), Vec2(hi)};
}

class UiLayoutTest : public testing_support::SceneFixture {
 protected:
  // Group has no RectTransform on purpose: Centre below it must still be laid out against the
  // panel.
  void SetUp() override {
    Load(R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"Pause","components":[{"type":"RectTransform","anchorMin":[1,1],"anchorMax":[1,1],"pivot":[1,1],
                                       "anchoredPosition":[-20,-20],"sizeDelta":[100,50]}]},
        {"name":"Panel","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[-40,-40]}],
         "children":[
           {"name":"Corner","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],
                                           "anchoredPosition":[10,10],"sizeDelta":[30,30]}]},
           {"name":"Group","children":[
             {"name":"Centre","components":[{"type":"RectTransform","sizeDelta":[60,40]}]}]}]}]}]})");
  }
  // The path must lead to an object with a RectTransform, since neither step of the lookup is
  // checked.
  const RectTransform& At(const char* path) { return *world().Find(path)->GetComponent<RectTransform>(); }
  void Resize(int w, int h) {
    engine::UiSystem::current().SetScreenSize(w, h);
    Step(1);
  }
};

void ExpectRect(const ScreenRect& r, Vec2 min, Vec2 max, const std::string& what) {
  EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
  EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
  EXPECT_NEAR(r.max.x, max.x, 0.01f) << what;
  EXPECT_NEAR(r.max.y, max.y, 0.01f) << what;
}

// The last size is not 16:9. Its width ratio is 1 and its height ratio 960 / 720 = 1.3333, and the
// expected scale is their geometric mean, the square root of 1.3333, or 1.1547.
TEST_F(UiLayoutTest, AnchoredObjectsKeepToTheirEdgesAndScaleWithTheWindow) {
  struct Case {
    int w, h;
    float scale;  // the canvas's: the blend of width and height ratios to 1280x720
  } cases[] = {{1280, 720, 1.0f}, {2560, 1440, 2.0f}, {640, 360, 0.5f}, {1280, 960, 1.1547005f}};
  for (const auto& c : cases) {
    Resize(c.w, c.h);
    std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    float s = c.scale, w = static_cast<float>(c.w), h = static_cast<float>(c.h);
    EXPECT_NEAR(world().Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor(), s, 1e-4f) << what;
    // The object is pinned by its own top-right corner, 20 in from the screen's. Its size of
    // 100x50 then puts the far edges at 120 and 70, all times the scale.
    ExpectRect(OnScreen(At("Canvas/Pause")), {w - 120 * s, h - 70 * s}, {w - 20 * s, h - 20 * s}, what + " top right");
    // With stretched anchors the size is added to the parent's, so -40 leaves a margin of 20 on
    // each side.
    ExpectRect(OnScreen(At("Canvas/Panel")), {20 * s, 20 * s}, {w - 20 * s, h - 20 * s}, what + " stretched");
    // The panel's margin of 20 plus the offset of 10 gives 30, and the size of 30 ends it at 60.
    ExpectRect(OnScreen(At("Canvas/Panel/Corner")), {30 * s, 30 * s}, {60 * s, 60 * s}, what + " inside the panel");
    ExpectRect(OnScreen(At("Canvas/Panel/Group/Centre")), {w / 2 - 30 * s, h / 2 - 20 * s}, {w / 2 + 30 * s, h / 2 + 20 * s},
               what + " under a plain object");
  }
}

TEST_F(UiLayoutTest, AMoveThroughTheTransformIsKeptAcrossLayoutAndResize) {
  engine::GameObject& corner = *world().Find("Canvas/Panel/Corner");
  engine::Tweens::Move(corner, Vec3(500, 300, 0), 0.25f);
  // Twice the length of the tween, so the move is over and only the layout could still shift the
  // object.
  StepSeconds(0.5);
  EXPECT_NEAR(corner.transform().position().x, 500.0f, 0.01f);
  EXPECT_NEAR(corner.transform().position().y, 300.0f, 0.01f);
  EXPECT_NEAR(At("Canvas/Panel/Corner").anchoredPosition.x, 480.0f, 0.01f) << "500 less the panel's 20 inset";
  Resize(2560, 1440);
  EXPECT_NEAR(corner.transform().position().x, 1000.0f, 0.01f) << "the moved position scales like any other";
}

TEST_F(UiLayoutTest, ACloneMovedByCodeBeforeItsFirstLayoutStaysThere) {
  // The reward coins: cloned, placed where the coins come from, then flown by a tween.
  engine::GameObject& corner = *world().Find("Canvas/Panel/Corner");
  engine::GameObject* coin = engine::Instantiate(corner, &corner.transform().parent()->gameObject().transform());
  ASSERT_NE(coin, nullptr);
  coin->transform().setPosition(Vec3(700, 400, 0));
  // The second frame shows that the layout does not pull the clone back once it has been placed.
  Step(2);
  EXPECT_NEAR(coin->transform().position().x, 700.0f, 0.01f);
  EXPECT_NEAR(coin->transform().position().y, 400.0f, 0.01f);
  EXPECT_NEAR(corner.transform().position().x, 30.0f, 0.01f) << "the original stays put";
}

TEST_F(UiLayoutTest, AnchoredPositionChangesMoveTheObject) {
  // The object itself is not const, only the reference that At returns, so it may be changed
  // through the cast.
  auto& pause = const_cast<RectTransform&>(At("Canvas/Pause"));
  pause.anchoredPosition = Vec2(-100, -20);
  Step(1);
  // The pivot is on the right edge, so that edge lies at 1280 - 100 = 1180.
  EXPECT_NEAR(OnScreen(pause).max.x, 1180.0f, 0.01f);
}

}  // namespace
