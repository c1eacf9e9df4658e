// Named axes ease towards the keys with gravity and sensitivity, snap through zero on reversal, and give way
// to an analog source (a gamepad) that is pushed further than the keys.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"

namespace {

using engine::InputState;
using engine::Key;

// Feeds key states to an InputState frame by frame at a fixed 60 frames a second and compares the
// resulting axis value with one worked out by hand. Drive is the shared loop: it plays a list of
// phases, each a number of frames with a set of keys held, and returns the axis at the end. Analog
// values and overrides are set once before driving and must last through those frames.
constexpr float kDt = 1.0f / 60.0f;

struct Phase {
  int frames;
  std::vector<Key> held;
};

struct AxisCase {
  const char* name;
  const char* axis;
  std::vector<Phase> phases;
  float expected;
};

float Drive(InputState& input, const AxisCase& c) {
  for (const Phase& phase : c.phases) {
    for (int f = 0; f < phase.frames; ++f) {
      input.BeginFrame();
      // Releases every key before pressing the held ones, so a key from the previous phase does
      // not stay down into this one.
      for (int k = 0; k < static_cast<int>(Key::Count); ++k) input.SetKey(static_cast<Key>(k), false);
      for (Key k : phase.held) input.SetKey(k, true);
      input.UpdateAxes(kDt);
    }
  }
  return input.GetAxis(c.axis);
}

TEST(InputAxisTest, KeysEaseInAndOutWithSensitivityAndGravity) {
  // Sensitivity and gravity are both 3 per second: 1/20 of the way per 1/60 s frame.
  const std::vector<AxisCase> cases = {
      {"ten frames of Right", "Horizontal", {{10, {Key::Right}}}, 0.5f},
      {"held long enough clamps at one", "Horizontal", {{40, {Key::Right}}}, 1.0f},
      {"Left eases the other way", "Horizontal", {{4, {Key::Left}}}, -0.2f},
      {"D is Right", "Horizontal", {{10, {Key::D}}}, 0.5f},
      {"W is Up on Vertical", "Vertical", {{6, {Key::W}}}, 0.3f},
      {"S and Down go down", "Vertical", {{3, {Key::S}}, {3, {Key::Down}}}, -0.3f},
      {"released, gravity pulls back", "Horizontal", {{40, {Key::Right}}, {10, {}}}, 0.5f},
      {"gravity stops at zero", "Horizontal", {{4, {Key::Right}}, {30, {}}}, 0.0f},
      {"both directions at once count as none", "Horizontal", {{10, {Key::Right}}, {4, {Key::Left, Key::Right}}}, 0.3f},
      {"reversing snaps through zero first", "Horizontal", {{40, {Key::Right}}, {1, {Key::Left}}}, -0.05f},
      {"Vertical ignores Horizontal keys", "Vertical", {{10, {Key::Right}}}, 0.0f},
  };
  for (const auto& c : cases) {
    InputState input;
    // Many small float steps add up to a rounding error, hence a tolerance instead of equality.
    EXPECT_NEAR(Drive(input, c), c.expected, 1e-4f) << c.name;
  }
}

TEST(InputAxisTest, RawAxisIsTheKeysWithoutEasing) {
  InputState input;
  input.BeginFrame();
  input.SetKey(Key::A, true);
  input.UpdateAxes(kDt);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.05f, 1e-5f);
}

// The comparison is by size, not sign: -0.8 beats keys eased to 0.5, while 0.3 beats two frames of
// keys at 0.1.
TEST(InputAxisTest, AnalogSourceWinsWhenPushedFurtherThanTheKeys) {
  struct Case {
    const char* name;
    int rightFrames;
    float analog;
    float expected;
  };
  const std::vector<Case> cases = {
      {"stick alone", 0, 0.3f, 0.3f},
      {"stick further than eased keys", 2, 0.3f, 0.3f},
      {"keys further than the stick", 10, 0.3f, 0.5f},
      {"stick pushed the other way, further", 10, -0.8f, -0.8f},
      {"stick at rest leaves the keys", 10, 0.0f, 0.5f},
  };
  for (const auto& c : cases) {
    InputState input;
    input.SetAnalogAxis("Horizontal", c.analog);
    Drive(input, {c.name, "Horizontal", {{c.rightFrames, {Key::Right}}}, 0.0f});
    EXPECT_NEAR(input.GetAxis("Horizontal"), c.expected, 1e-4f) << c.name;
  }
}

TEST(InputAxisTest, OverrideBeatsKeysAndAnalog) {
  InputState input;
  input.SetAnalogAxis("Vertical", 0.9f);
  input.SetAxisOverride("Vertical", -0.25f);
  Drive(input, {"", "Vertical", {{10, {Key::Up}}}, 0.0f});
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), -0.25f);
  input.ClearAxisOverride("Vertical");
  // Ten frames of Up left the keys at 0.5, so with the override gone the stick's 0.9 is the larger
  // again.
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 0.9f);
}

}  // namespace
