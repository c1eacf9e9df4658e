// A hint that hides itself: it counts only the time it is on screen, and stays hidden once its time is up.
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "support/scene_fixture.h"

namespace {

class ShownForTest : public testing_support::SceneFixture {};

TEST_F(ShownForTest, AHintCountsOnlyItsTimeOnScreenAndStaysHiddenOnceItIsUp) {
  auto roots = Load(R"({"objects":[{"name":"Controls","children":[
      {"name":"Hint","components":[{"type":"ShownFor","seconds":2}]}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  engine::GameObject& controls = *roots[0];
  engine::GameObject& hint = controls.transform().Find("Hint")->gameObject();
  StepSeconds(1.0);
  EXPECT_TRUE(hint.activeInHierarchy());
  // A panel over the ride hides the controls for a while: the hint's clock waits with them.
  controls.SetActive(false);
  StepSeconds(5.0);
  controls.SetActive(true);
  StepSeconds(0.9);
  EXPECT_TRUE(hint.activeInHierarchy()) << "1.9 s on screen of its 2";
  StepSeconds(0.2);
  EXPECT_FALSE(hint.activeInHierarchy());
  controls.SetActive(false);
  controls.SetActive(true);
  Step();
  EXPECT_FALSE(hint.activeInHierarchy()) << "the controls coming back do not bring it back";
}

}  // namespace
