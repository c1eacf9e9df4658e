// Filling by clipping: the filled region is one or two convex pieces (half-planes or wedges of at most half
// a turn), and each triangle is clipped against each piece with its colours and texture coordinates
// carried along.
#include "platform/ui/fill_clip.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::ui {
namespace {

struct HalfPlane {
  float nx, ny, d;  // keeps points with nx*x + ny*y >= d
};

struct Piece {
  std::array<HalfPlane, 2> planes;
  int count;
};

struct Pieces {
  std::array<Piece, 2> pieces;
  int count = 0;
  void Add(const Piece& p) { pieces[static_cast<size_t>(count++)] = p; }
};

Piece Plane(float nx, float ny, float d) { return {{{{nx, ny, d}, {}}}, 1}; }

std::uint32_t LerpColor(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float ca = static_cast<float>((a >> shift) & 0xffu), cb = static_cast<float>((b >> shift) & 0xffu);
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t,
          LerpColor(a.color, b.color, t)};
}

// Sutherland-Hodgman against one half-plane.
void ClipPolygon(std::vector<ClipVertex>& polygon, const HalfPlane& plane, std::vector<ClipVertex>& scratch) {
  scratch.clear();
  size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const ClipVertex& a = polygon[i];
    const ClipVertex& b = polygon[(i + 1) % n];
    float da = plane.nx * a.x + plane.ny * a.y - plane.d;
    float db = plane.nx * b.x + plane.ny * b.y - plane.d;
    if (da >= 0.0f) scratch.push_back(a);
    if ((da >= 0.0f) != (db >= 0.0f)) scratch.push_back(Lerp(a, b, da / (da - db)));
  }
  polygon.swap(scratch);
}

// A wedge from angle a0 to a0 + sweep (0 < sweep <= pi) round (cx, cy); angles grow clockwise on screen
// because y grows downwards.
Piece Wedge(float cx, float cy, float a0, float sweep) {
  float a1 = a0 + sweep;
  float dx0 = std::cos(a0), dy0 = std::sin(a0), dx1 = std::cos(a1), dy1 = std::sin(a1);
  // cross(d0, p - c) >= 0 and cross(p - c, d1) >= 0
  HalfPlane first{-dy0, dx0, -dy0 * cx + dx0 * cy};
  HalfPlane second{dy1, -dx1, dy1 * cx - dx1 * cy};
  return {{first, second}, 2};
}

Pieces PiecesOf(const FillRegion& r) {
  float amount = std::clamp(r.amount, 0.0f, 1.0f);
  Pieces pieces;
  switch (r.method) {
    case Image::FillMethod::Horizontal:
      pieces.Add(r.origin == 1 ? Plane(1.0f, 0.0f, (1.0f - amount) * r.width)  // from the right
                               : Plane(-1.0f, 0.0f, -amount * r.width));       // from the left
      break;
    case Image::FillMethod::Vertical:
      pieces.Add(r.origin == 1 ? Plane(0.0f, -1.0f, -amount * r.height)         // from the top
                               : Plane(0.0f, 1.0f, (1.0f - amount) * r.height)); // from the bottom
      break;
    case Image::FillMethod::Radial360: {
      constexpr float kPi = 3.14159265358979f;
      // Start directions on screen: bottom, right, top, left.
      constexpr std::array<float, 4> starts = {0.5f * kPi, 0.0f, -0.5f * kPi, kPi};
      float start = starts[static_cast<size_t>(std::clamp(r.origin, 0, 3))];
      float sweep = amount * 2.0f * kPi;
      float from = r.clockwise ? start : start - sweep;
      float cx = 0.5f * r.width, cy = 0.5f * r.height;
      pieces.Add(Wedge(cx, cy, from, std::min(sweep, kPi)));
      if (sweep > kPi) pieces.Add(Wedge(cx, cy, from + kPi, sweep - kPi));
      break;
    }
  }
  return pieces;
}

}  // namespace

void ClipToFill(const std::vector<ClipVertex>& triangles, const FillRegion& region, std::vector<ClipVertex>& out,
                FillScratch& scratch) {
  float amount = std::clamp(region.amount, 0.0f, 1.0f);
  if (amount >= 1.0f) {
    out.insert(out.end(), triangles.begin(), triangles.end());
    return;
  }
  if (amount <= 0.0f) return;
  Pieces pieces = PiecesOf(region);
  std::vector<ClipVertex>& polygon = scratch.polygon;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    for (int p = 0; p < pieces.count; ++p) {
      const Piece& piece = pieces.pieces[static_cast<size_t>(p)];
      polygon.assign(triangles.begin() + static_cast<long>(t), triangles.begin() + static_cast<long>(t) + 3);
      for (int k = 0; k < piece.count; ++k) {
        ClipPolygon(polygon, piece.planes[static_cast<size_t>(k)], scratch.other);
        if (polygon.size() < 3) break;
      }
      for (size_t k = 1; k + 1 < polygon.size(); ++k) {
        out.push_back(polygon[0]);
        out.push_back(polygon[k]);
        out.push_back(polygon[k + 1]);
      }
    }
  }
}

}  // namespace engine::ui
