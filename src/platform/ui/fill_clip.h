// Cuts triangles down to the filled part of an image: a horizontal or vertical share of its rectangle, or
// a radial sweep round its centre. Works on any triangles, so any picture can be filled.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui.h"

namespace engine::ui {

struct ClipVertex {
  float x, y;  // y grows downwards, the rectangle is (0, 0)-(width, height)
  float u, v;
  std::uint32_t color;  // RGBA bytes as ImGui packs them
};

struct FillRegion {
  Image::FillMethod method = Image::FillMethod::Horizontal;
  int origin = 0;
  bool clockwise = true;
  float amount = 1.0f;
  float width = 1.0f, height = 1.0f;
};

// Buffers kept between calls so filling allocates nothing once they have grown.
struct FillScratch {
  std::vector<ClipVertex> polygon, other;
};

// Appends to out the triangles (three vertices each) of the parts of `triangles` inside the region.
void ClipToFill(const std::vector<ClipVertex>& triangles, const FillRegion& region, std::vector<ClipVertex>& out,
                FillScratch& scratch);

}  // namespace engine::ui
