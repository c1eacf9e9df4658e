// The loading panel keeps the banner out of the way while it covers the screen: hidden when the panel comes
// up, asked back when it goes away, also when it goes with its scene at the hand-over.
#include <gtest/gtest.h>

#include "frontend/loading.h"
#include "monetisation/remote_config_control.h"
#include "monetisation/services_fixture.h"
#include "platform/scenes.h"

namespace {

// A panel that loads a small real scene, so the hand-over unloads the panel's own scene.
const char* kPanelScene = R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
  {"name":"UILoading","active":false,"components":[
    {"type":"Loading","NameSecne":["Demo"],"ActiveMode":false,
     "LoadingFiller":"Canvas/UILoading/Bar","LoadingPercentage":"Canvas/UILoading/Percent"}],
   "children":[{"name":"Bar","components":[{"type":"Image","imageType":1,"fillAmount":0}]},
               {"name":"Percent","components":[{"type":"Text"}]}]}]}]})";

class LoadingBannerTest : public testing_support::ServicesFixture {
 protected:
  void SetUp() override {
    Launch();
    StepSeconds(2.1);  // the banner is created 2 s after the network is up
    ASSERT_EQ(ads->Count(std::string("CreateBanner ") + kBanner), 1u);
    Load(kPanelScene, "Ride");
    Step(1);
  }
  engine::GameObject& Panel() { return engine::GameObject::Find("Canvas")->transform().Find("UILoading")->gameObject(); }
  size_t Hides() { return ads->Count(std::string("HideBanner ") + kBanner); }
  size_t Shows() { return ads->Count(std::string("ShowBanner ") + kBanner); }
  // Steps until the panel's load has taken over (the panel's scene is gone) or a second has passed.
  bool RunUntilHandOver() {
    for (int frame = 0; frame < 60; ++frame) {
      if (engine::Scenes::GetActiveScene().name == "Demo") return true;
      Step(1);
    }
    return false;
  }
};

TEST_F(LoadingBannerTest, PanelHidesTheBannerWhileUpAndShowsItWhenClosedOrUnloaded) {
  EXPECT_EQ(Hides(), 0u) << "a panel that starts hidden touches nothing";
  EXPECT_EQ(Shows(), 0u);

  Panel().SetActive(true);
  EXPECT_EQ(Hides(), 1u);
  EXPECT_EQ(Shows(), 0u);
  Panel().SetActive(false);
  EXPECT_EQ(Shows(), 1u) << "closing the panel asks for the banner again";

  Panel().SetActive(true);
  EXPECT_EQ(Hides(), 2u);
  ASSERT_TRUE(RunUntilHandOver());
  EXPECT_EQ(Shows(), 2u) << "the panel's scene went with the hand-over, and the banner came back";
  EXPECT_EQ(Hides(), 2u);
}

TEST_F(LoadingBannerTest, WithTheBannerSwitchedOffTheClosedPanelHidesButNeverShows) {
  RemoteConfigControl::instance->banner_enable = 0;
  Panel().SetActive(true);
  EXPECT_EQ(Hides(), 1u) << "hiding is unconditional";
  Panel().SetActive(false);
  EXPECT_EQ(Shows(), 0u);
}

}  // namespace
