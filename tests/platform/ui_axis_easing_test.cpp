// The input axes ease in and out (sensitivity and gravity 3 per second), snap through zero when the
// direction flips, and a scripted override wins over the keys (the on-screen controls and the run scripts
// drive the game through it).
#include <gtest/gtest.h>

#include "platform/input.h"

namespace {

using engine::InputState;
using engine::Key;

struct Frame {
  std::vector<Key> held;
  int frames;
  float expected;  // "Horizontal" after those frames
};

void Hold(InputState& input, const Frame& step) {
  for (int f = 0; f < step.frames; ++f) {
    input.BeginFrame();
    for (Key k : {Key::Left, Key::Right, Key::A, Key::D}) input.SetKey(k, false);
    for (Key k : step.held) input.SetKey(k, true);
    input.UpdateAxes(1.0f / 60.0f);
  }
}

TEST(InputAxisEasing, AxisEasesInAndOutAndSnapsOnReversal) {
  struct Case {
    const char* what;
    std::vector<Frame> steps;
  } cases[] = {
      {"eases in at 3 per second", {{{Key::Right}, 10, 0.5f}}},
      {"stops at full", {{{Key::D}, 40, 1.0f}}},
      {"falls back with gravity", {{{Key::Right}, 60, 1.0f}, {{}, 10, 0.5f}}},
      {"rests at zero", {{{Key::Right}, 60, 1.0f}, {{}, 40, 0.0f}}},
      {"snaps through zero on reversal", {{{Key::Right}, 60, 1.0f}, {{Key::Left}, 1, -0.05f}}},
      {"opposite keys cancel", {{{Key::Left, Key::Right}, 20, 0.0f}}},
      {"left is negative", {{{Key::A}, 20, -1.0f}}},
  };
  for (const auto& c : cases) {
    InputState input;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      Hold(input, c.steps[i]);
      EXPECT_NEAR(input.GetAxis("Horizontal"), c.steps[i].expected, 1e-4f) << c.what << ", step " << i;
    }
  }
}

TEST(InputAxisEasing, OverrideWinsUntilCleared) {
  InputState input;
  Hold(input, {{Key::Right}, 60, 1.0f});
  input.SetAxisOverride("Horizontal", -0.3f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.3f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -0.3f);
  input.ClearAxisOverride("Horizontal");
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
}

}  // namespace
