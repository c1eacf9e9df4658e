// Fill amounts cut the picture's triangles: the share of area kept is the fill amount, and it is taken
// from the chosen side or, radially, from the chosen start going the chosen way round.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/fill_clip.h"

namespace {

using engine::Image;
using engine::ui::ClipVertex;
using engine::ui::FillRegion;

// A 100x100 square as two triangles.
std::vector<ClipVertex> Square() {
  ClipVertex a{0, 0, 0, 0, 0xffffffffu}, b{100, 0, 1, 0, 0xffffffffu}, c{100, 100, 1, 1, 0xffffffffu}, d{0, 100, 0, 1, 0xffffffffu};
  return {a, b, c, a, c, d};
}

struct Measure {
  float area = 0, cx = 0, cy = 0;  // area and centroid
};

Measure Of(const std::vector<ClipVertex>& tris) {
  Measure m;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    const auto &p = tris[i], &q = tris[i + 1], &r = tris[i + 2];
    float a = 0.5f * std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y));
    m.area += a;
    m.cx += a * (p.x + q.x + r.x) / 3.0f;
    m.cy += a * (p.y + q.y + r.y) / 3.0f;
  }
  if (m.area > 0) {
    m.cx /= m.area;
    m.cy /= m.area;
  }
  return m;
}

TEST(UiFill, KeptPartIsTheFillAmountFromTheChosenSide) {
  using M = Image::FillMethod;
  // A radial fill sweeps an angle, so in a square only whole quarters are that share of the area: 36 degrees
  // up from the left edge keep the triangle out to 50 tan 36 above the middle.
  const float sliver = 0.5f * 50.0f * 50.0f * std::tan(0.2f * 3.14159265f);
  struct Case {
    M method;
    int origin;
    bool clockwise;
    float amount;
    float area;
    float cx, cy;  // centroid of the kept part (y down); < 0: not checked
  } cases[] = {
      {M::Horizontal, 0, true, 0.25f, 2500, 12.5f, 50}, {M::Horizontal, 1, true, 0.25f, 2500, 87.5f, 50},
      {M::Vertical, 0, true, 0.5f, 5000, 50, 75},       {M::Vertical, 1, true, 0.5f, 5000, 50, 25},
      {M::Horizontal, 0, true, 0.0f, 0, -1, -1},        {M::Horizontal, 0, true, 1.0f, 10000, 50, 50},
      // From the top, clockwise, the first quarter is the top-right quadrant; anticlockwise the top-left.
      {M::Radial360, 2, true, 0.25f, 2500, 75, 25},      {M::Radial360, 2, false, 0.25f, 2500, 25, 25},
      {M::Radial360, 0, true, 0.25f, 2500, 25, 75},      {M::Radial360, 1, true, 0.5f, 5000, 50, 75},
      {M::Radial360, 2, true, 0.75f, 7500, 175.0f / 3.0f, 175.0f / 3.0f},  // all but the top-left quadrant
      {M::Radial360, 3, true, 0.1f, sliver, -1, -1},
  };
  for (const auto& c : cases) {
    std::vector<ClipVertex> out;
    engine::ui::FillScratch scratch;
    FillRegion region{c.method, c.origin, c.clockwise, c.amount, 100, 100};
    engine::ui::ClipToFill(Square(), region, out, scratch);
    Measure m = Of(out);
    std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " + std::to_string(c.origin) +
                       (c.clockwise ? " clockwise " : " anticlockwise ") + std::to_string(c.amount);
    EXPECT_NEAR(m.area, c.area, 0.5f) << what;
    if (c.cx >= 0) {
      EXPECT_NEAR(m.cx, c.cx, 0.05f) << what;
      EXPECT_NEAR(m.cy, c.cy, 0.05f) << what;
    }
  }
}

TEST(UiFill, ClippedCornersCarryTheirTextureCoordinates) {
  std::vector<ClipVertex> out;
  engine::ui::FillScratch scratch;
  engine::ui::ClipToFill(Square(), {Image::FillMethod::Horizontal, 0, true, 0.5f, 100, 100}, out, scratch);
  for (const auto& v : out) {
    EXPECT_LE(v.x, 50.0f + 1e-3f);
    EXPECT_NEAR(v.u, v.x / 100.0f, 1e-5f) << "texture coordinates follow the cut";
  }
}

}  // namespace
