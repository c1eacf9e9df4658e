// The overlay registry runs its functions in order, and survives functions that register or unregister
// (themselves included) while it runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/overlay.h"

namespace {

using engine::overlay::OverlayFrame;

class RenderOverlayTest : public ::testing::Test {
 protected:
  engine::Engine engine_;  // the list belongs to it
  ~RenderOverlayTest() override {
    for (int id : ids) engine::overlay::Unregister(id);
  }
  int Add(std::function<void(const OverlayFrame&)> fn) {
    ids.push_back(engine::overlay::Register(std::move(fn)));
    return ids.back();
  }
  int Note(char c) {
    return Add([this, c](const OverlayFrame&) { journal += c; });
  }
  std::string Draw() {
    journal.clear();
    engine::overlay::DrawAll({1280, 720, 1.0f});
    return journal;
  }
  std::vector<int> ids;
  std::string journal;
};

TEST_F(RenderOverlayTest, RunsInRegistrationOrderAndForgetsUnregistered) {
  Note('a');
  int b = Note('b');
  Note('c');
  EXPECT_EQ(Draw(), "abc");
  engine::overlay::Unregister(b);
  engine::overlay::Unregister(12345);  // unknown: ignored
  EXPECT_EQ(Draw(), "ac");
}

TEST_F(RenderOverlayTest, PassesTheFrameAlong) {
  OverlayFrame seen{0, 0, 0.0f};
  Add([&seen](const OverlayFrame& f) { seen = f; });
  engine::overlay::DrawAll({1920, 1080, 1.5f});
  EXPECT_EQ(seen.width, 1920);
  EXPECT_EQ(seen.height, 1080);
  EXPECT_FLOAT_EQ(seen.scale, 1.5f);
}

TEST_F(RenderOverlayTest, FunctionsMayUnregisterAndRegisterWhileRunning) {
  Note('a');
  int self = -1;
  int c = -1;
  self = Add([this, &self, &c](const OverlayFrame&) {
    journal += 'b';
    engine::overlay::Unregister(self);  // a toast that goes once shown
    engine::overlay::Unregister(c);     // and takes a later one with it
    Note('n');                          // one added now draws from the next frame on
  });
  c = Note('c');
  Note('d');
  EXPECT_EQ(Draw(), "abd");
  EXPECT_EQ(Draw(), "adn");
}

}  // namespace
