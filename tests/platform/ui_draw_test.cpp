// The UI drawn with ImGui (a context of the test's own, no GL): what is shown is drawn where its layout
// says, hidden panels draw nothing, the pointer presses buttons through ImGui's own buttons (topmost
// first), the stick follows a drag, and toasts appear.
#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/component_registry.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/scene_fixture.h"

namespace {

// Runs the UI drawing inside an ImGui context and reads the outcome from ImGui's draw data, so no
// window or renderer is needed. Scenes paint their images in pure colours; Frame draws one frame,
// and Find returns the box around the vertices of a colour. Pointer input goes in through Frame
// and Tap and comes out as clicks on a counter component or as the state of the stick. Find sees
// the latest frame only, so a test that changes the scene must call Frame again before looking.
class Counter : public engine::Component {
 public:
  int clicks = 0;
  void OnClickCount() { ++clicks; }
};

void DescribeCounter(engine::FieldTable<Counter>& fields) { fields.method("OnClickCount", &Counter::OnClickCount); }

// Starts inside out, with the minimum at the largest float and the maximum at the lowest, so the
// first vertex sets all four sides. When vertices is 0 the colour was not drawn and the sides mean
// nothing.
struct Box {
  float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
  int vertices = 0;
};

class UiDrawTest : public testing_support::SceneFixture {
 protected:
  UiDrawTest() {
    AddComponents([](engine::ComponentRegistry& registry) {
      registry.Add<Counter>("Counter", DescribeCounter);
    });
  }
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no settings file from a test
    // At 1280x720 the canvas scale is 1, so sizes written in the scenes can be compared with
    // pixels directly.
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels;
    int w, h;
    // Asking for the pixels makes ImGui build its font atlas, which has to exist before NewFrame.
    // The pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    engine::UiSystem::current();
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // One ImGui frame with the pointer at (x, y) from the top-left, pressed or not; then the game frame in
  // which what the pointer did reaches the buttons.
  void Frame(float x = -100, float y = -100, bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    engine::overlay::DrawAll({1280, 720, 1.0f});
    // Render closes the frame and fills the draw data that Find reads. The game frame comes after
    // it because presses are noticed while the UI is being drawn.
    ImGui::Render();
    Step(1);
  }
  // ImGui takes a click from changes between frames: the first frame brings the pointer over the
  // button, the second presses and the third lets go, which is when an ordinary ImGui button
  // fires.
  void Tap(float x, float y) {
    Frame(x, y, false);
    Frame(x, y, true);
    Frame(x, y, false);
  }

  // Where the vertices of one colour went on the screen.
  static Box Find(ImU32 color) {
    Box b;
    ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
        // The packed colour must match exactly, alpha included, so each thing a test measures
        // needs a colour of its own.
        if (v.col != color) continue;
        b.x0 = std::min(b.x0, v.pos.x);
        b.y0 = std::min(b.y0, v.pos.y);
        b.x1 = std::max(b.x1, v.pos.x);
        b.y1 = std::max(b.y1, v.pos.y);
        ++b.vertices;
      }
    }
    return b;
  }

  ImGuiContext* context_ = nullptr;
};

// A 200x100 button in the middle of the screen (pure red), and a full-screen cover (pure green) on top.
const char* kButtonScene = R"({"objects":[{"name":"Logic","components":[{"type":"Counter"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Btn","components":[{"type":"RectTransform","sizeDelta":[200,100]},{"type":"Image","color":[1,0,0,1]},
      {"type":"Button","onClick":[{"target":"Logic","method":"OnClickCount"}]}],
     "children":[{"name":"Label","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
       {"type":"Text","text":"Go","fontSize":30,"alignment":4}]}]},
    {"name":"Cover","active":false,"components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
      {"type":"Image","color":[0,1,0,1]}]}]}]})";

TEST_F(UiDrawTest, ShownObjectsAreDrawnWhereTheLayoutPutsThemAndHiddenOnesNot) {
  Load(kButtonScene);
  Frame();
  Box button = Find(IM_COL32(255, 0, 0, 255));
  // The 200x100 button is centred on (640, 360), so it reaches 100 pixels to each side and 50 up
  // and down: 540 to 740 and 310 to 410.
  EXPECT_NEAR(button.x0, 540, 0.5f);
  EXPECT_NEAR(button.x1, 740, 0.5f);
  EXPECT_NEAR(button.y0, 310, 0.5f);
  EXPECT_NEAR(button.y1, 410, 0.5f);
  EXPECT_EQ(Find(IM_COL32(0, 255, 0, 255)).vertices, 0) << "the cover is hidden";
  world().Find("Canvas")->SetActive(false);
  Frame();
  EXPECT_EQ(Find(IM_COL32(255, 0, 0, 255)).vertices, 0) << "a hidden canvas draws nothing";
}

TEST_F(UiDrawTest, PointerPressesTheButtonUnlessSomethingOnTopTakesIt) {
  struct Case {
    const char* what;
    // The second flag matters only in rows where the cover is shown.
    bool cover, coverCatches;
    float x, y;
    int clicks;
  } cases[] = {
      {"on the button", false, true, 640, 360, 1},
      {"on its label (the click goes up to the button)", false, true, 640, 362, 1},
      {"beside it", false, true, 900, 360, 0},
      {"under a cover that catches the pointer", true, true, 640, 360, 0},
      {"under a cover that lets it through", true, false, 640, 360, 1},
  };
  for (const auto& c : cases) {
    auto roots = Load(kButtonScene);
    // The cover starts inactive, so it is reached through the transform of its active parent.
    engine::GameObject& cover = world().Find("Canvas")->transform().Find("Cover")->gameObject();  // inactive
    cover.SetActive(c.cover);
    cover.GetComponent<engine::Image>()->raycastTarget = c.coverCatches;
    Tap(c.x, c.y);
    EXPECT_EQ(roots[0]->GetComponent<Counter>()->clicks, c.clicks) << c.what;
    // The next row loads the scene again and so starts with a fresh counter and a single canvas.
    world().UnloadScene(world().activeScene().handle);
  }
}

// Runs one whole drag: press at the centre, pull to the right, pull far up, let go. Each Frame
// includes a game step, so the input axes can be checked straight after it.
TEST_F(UiDrawTest, StickFollowsADragAndCentresWhenLetGo) {
  Load(R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
      {"name":"Stick","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],
        "anchoredPosition":[100,100],"sizeDelta":[200,200]},{"type":"Joystick","driveInputAxes":true}]}]}]})");
  auto* stick = world().Find("Canvas/Stick")->GetComponent<engine::Joystick>();
  // The stick's centre is 200 px from the left and 200 px above the bottom: y 520 from the top.
  Frame(200, 520, false);
  Frame(200, 520, true);
  Frame(250, 520, true);
  // The stick is 200 pixels wide, so full deflection is 100 pixels from the centre. Moving from x
  // 200 to 250 is half of that.
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 0.01f);
  EXPECT_NEAR(stick->Vertical(), 0.0f, 0.01f);
  Frame(200, 320, true);  // far above: cut to full length
  // The pointer is 520 - 320 = 200 pixels above the centre, twice the full reach, and the value
  // stops at 1. Up is positive here although the pointer's y grows downwards.
  EXPECT_NEAR(stick->Vertical(), 1.0f, 0.01f);
  EXPECT_NEAR(engine().input().GetAxis("Vertical"), 1.0f, 0.01f) << "it drives the input axes";
  Frame(200, 320, false);
  EXPECT_FALSE(stick->isHeld());
  EXPECT_EQ(stick->Direction(), engine::Vec2(0.0f));
  // The driven axis is back at zero within the same frame and does not ease down as it would after
  // a key.
  EXPECT_FLOAT_EQ(engine().input().GetAxis("Vertical"), 0.0f);
}

TEST_F(UiDrawTest, RotationAndFillAreDrawn) {
  Load(R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
      {"name":"Needle","rotation":[0,0,90],"components":[{"type":"RectTransform","sizeDelta":[100,20]},
        {"type":"Image","color":[0,0,1,1]}]},
      {"name":"Bar","components":[{"type":"RectTransform","anchoredPosition":[0,-200],"sizeDelta":[400,20]},
        {"type":"Image","color":[1,1,0,1],"imageType":1,"fillAmount":0.25}]}]}]})");
  Frame();
  Box needle = Find(IM_COL32(0, 0, 255, 255));
  EXPECT_NEAR(needle.x1 - needle.x0, 20.0f, 0.5f) << "turned a quarter: tall and thin";
  EXPECT_NEAR(needle.y1 - needle.y0, 100.0f, 0.5f);
  Box bar = Find(IM_COL32(255, 255, 0, 255));
  // The whole bar spans 640 - 200 = 440 to 840. A fill of 0.25 keeps 100 of its 400 pixels, so it
  // ends at 540.
  EXPECT_NEAR(bar.x0, 440.0f, 0.5f);
  EXPECT_NEAR(bar.x1, 540.0f, 0.5f) << "a quarter of 400 from the left";
}

// The base colour is cyan and the tag magenta, so the two parts of one text can be measured apart
// by colour.
TEST_F(UiDrawTest, MarkupColoursTheGlyphs) {
  Load(R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
      {"name":"Label","components":[{"type":"RectTransform","sizeDelta":[400,60]},
        {"type":"Text","text":"Type: <color=#FF00FF>Speed</color>","color":[0,1,1,1],"fontSize":20}]}]}]})");
  Frame();
  Box plain = Find(IM_COL32(0, 255, 255, 255)), tagged = Find(IM_COL32(255, 0, 255, 255));
  EXPECT_GT(plain.vertices, 0);
  EXPECT_GT(tagged.vertices, 0);
  // The pixel of slack allows for glyph quads that touch where the two words meet.
  EXPECT_LT(plain.x1, tagged.x0 + 1.0f) << "the coloured word comes after the plain one";
}

TEST_F(UiDrawTest, ToastsAreDrawnWhileTheyLast) {
  Frame();
  auto countWhite = [] { return Find(IM_COL32(255, 255, 255, 255)).vertices; };
  // Nothing white may be on the screen beforehand, or the later counts would not be the toast's.
  EXPECT_EQ(countWhite(), 0);
  device().ShowToast("Buy Successful!", engine().clock().realtimeSinceStartup());
  Frame();
  EXPECT_GT(countWhite(), 0) << "the toast's text";
  // 150 frames of a sixtieth of a second make 2.5 seconds, past the toast's two.
  for (int i = 0; i < 150; ++i) Frame();
  EXPECT_EQ(countWhite(), 0) << "gone after its two seconds";
}

}  // namespace
