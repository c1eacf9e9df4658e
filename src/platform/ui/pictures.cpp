// The pictures. Coordinates are fractions of the picture's rectangle (0..1, y down); thicknesses and radii
// are fractions of its shorter side. White parts take the tint's colour, coloured ones are multiplied by it.
#include "platform/ui/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace engine::ui {
namespace {

// Draws small named pictures out of ImDrawList shapes. DrawPicture finds the name in the table
// built by Entries, wraps the list, rectangle and tint in a Pen and calls the entry's function,
// which lays its shapes down from back to front. The Pen turns fractions into pixels and applies
// the tint, so code that calls the list directly must convert with P, S and C itself. HasPicture
// and PictureNames read the same table, so one new entry there makes a picture both drawable and
// listed.
constexpr float kPi = 3.14159265358979f;
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);

// Works byte by byte, so alpha is multiplied as well and a half transparent tint fades the whole
// picture. Adding 127 rounds to the nearest value: 200 times 200 gives 40127 / 255 = 157, where
// plain division would give 156. A byte of 255 leaves the other one unchanged.
ImU32 Multiply(ImU32 a, ImU32 b) {
  ImU32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    ImU32 ca = (a >> shift) & 0xffu, cb = (b >> shift) & 0xffu;
    out |= ((ca * cb + 127u) / 255u) << shift;
  }
  return out;
}

// Holds a reference to the draw list, so it must not outlive the draw call it was made for.
struct Pen {
  ImDrawList& list;
  ImVec2 min, size;
  ImU32 tint;

  ImVec2 P(float x, float y) const { return ImVec2(min.x + x * size.x, min.y + y * size.y); }
  // Scaling by the shorter side keeps discs round when the rectangle is not square, while P
  // stretches positions with it. In a 200 by 100 rectangle P(0.5, 0.5) lies 100 right and 50 down
  // from min, and S(0.1) is 10 pixels.
  float S(float v) const { return v * std::min(size.x, size.y); }
  ImVec2 Center() const { return P(0.5f, 0.5f); }
  ImU32 C(ImU32 own) const { return Multiply(own, tint); }

  // Rounding goes through S, so 0.5 means half the shorter side and gives fully round ends.
  void Rect(float x0, float y0, float x1, float y1, ImU32 color, float rounding = 0.0f, ImDrawFlags flags = 0) const {
    list.AddRectFilled(P(x0, y0), P(x1, y1), C(color), S(rounding), flags);
  }
  void Disc(float x, float y, float r, ImU32 color) const { list.AddCircleFilled(P(x, y), S(r), C(color), 48); }
  void Circle(float x, float y, float r, ImU32 color, float thickness) const {
    list.AddCircle(P(x, y), S(r), C(color), 48, S(thickness));
  }
  void Line(float x0, float y0, float x1, float y1, ImU32 color, float thickness) const {
    list.AddLine(P(x0, y0), P(x1, y1), C(color), S(thickness));
  }
  void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, ImU32 color) const {
    list.AddTriangleFilled(P(x0, y0), P(x1, y1), P(x2, y2), C(color));
  }
  // Takes points already in pixels, unlike the shapes above, so that Gear can pass corners
  // computed with sines and cosines; other callers wrap theirs in P.
  void Quad(ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d, ImU32 color) const { list.AddQuadFilled(a, b, c, d, C(color)); }
  // An arc round (x, y) from angle a0 to a1 (radians, clockwise on screen), stroked.
  void Arc(float x, float y, float r, float a0, float a1, ImU32 color, float thickness) const {
    // The arc is added to the list's current path, and PathStroke draws that path and empties it.
    // The path must therefore be empty on entry, or the leftover points would be joined to the
    // arc.
    list.PathArcTo(P(x, y), S(r), a0, a1, 32);
    list.PathStroke(C(color), 0, S(thickness));
  }
  void Polyline(std::initializer_list<ImVec2> fractions, ImU32 color, float thickness, bool closed = false) const {
    // Room for eight points, which is the most a caller may pass.
    std::array<ImVec2, 8> points{};
    int n = 0;
    for (ImVec2 f : fractions) points[static_cast<size_t>(n++)] = P(f.x, f.y);
    list.AddPolyline(points.data(), n, C(color), closed ? ImDrawFlags_Closed : 0, S(thickness));
  }
  // A star-shaped fill: a fan from the centre without anti-aliased seams, then an outline that smooths
  // the edge.
  void Fan(const ImVec2* points, int count, ImU32 fill, ImU32 outline, float thickness) const {
    // The points are in pixels and must go round this centre in order, each edge visible from it,
    // or the triangles would overlap.
    ImVec2 c = Center();
    // The list is shared with whatever is drawn next, so its flags are put back right after the
    // fill.
    ImDrawListFlags saved = list.Flags;
    list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (int i = 0; i < count; ++i) list.AddTriangleFilled(c, points[i], points[(i + 1) % count], C(fill));
    list.Flags = saved;
    list.AddPolyline(points, count, C(outline), ImDrawFlags_Closed, S(thickness));
  }
};

void Star(const Pen& pen, ImU32 fill, ImU32 outline) {
  std::array<ImVec2, 10> points;
  for (int i = 0; i < 10; ++i) {
    // Starts at -90 degrees, which is straight up because y grows down, and steps by 36 degrees.
    // Even points are the tips at radius 0.48 and odd ones the notches at 0.2.
    float angle = -0.5f * kPi + static_cast<float>(i) * kPi / 5.0f;
    float r = (i % 2 == 0) ? 0.48f : 0.2f;
    points[static_cast<size_t>(i)] = ImVec2(pen.Center().x + pen.S(r) * std::cos(angle), pen.Center().y + pen.S(r) * std::sin(angle));
  }
  pen.Fan(points.data(), 10, fill, outline, 0.04f);
}

void Speaker(const Pen& pen) {
  pen.Rect(0.16f, 0.38f, 0.32f, 0.62f, kWhite);
  // The cone's left edge is the right edge of the box, x 0.32 from y 0.38 to 0.62, so the two
  // join. The right half stays free for the waves or the cross.
  pen.Quad(pen.P(0.32f, 0.38f), pen.P(0.5f, 0.2f), pen.P(0.5f, 0.8f), pen.P(0.32f, 0.62f), kWhite);
}

void Note(const Pen& pen) {
  pen.Disc(0.32f, 0.74f, 0.1f, kWhite);
  pen.Disc(0.7f, 0.66f, 0.1f, kWhite);
  pen.Line(0.41f, 0.74f, 0.41f, 0.25f, kWhite, 0.06f);
  pen.Line(0.79f, 0.66f, 0.79f, 0.17f, kWhite, 0.06f);
  // The slanted beam covers the upper ends of both stems, which is why it reaches a little past
  // them on each side.
  pen.Quad(pen.P(0.38f, 0.25f), pen.P(0.82f, 0.16f), pen.P(0.82f, 0.3f), pen.P(0.38f, 0.39f), kWhite);
}

void Lock(const Pen& pen, bool open) {
  constexpr ImU32 steel = IM_COL32(180, 180, 190, 255);
  // Height of the centre of the shackle's arc. The arc runs from pi to 2 pi, the upper half on
  // screen, and with radius 0.2 in a square rectangle it ends at x 0.3 and 0.7, where the legs
  // start.
  float top = open ? 0.28f : 0.4f;
  pen.Arc(0.5f, top, 0.2f, kPi, 2.0f * kPi, steel, 0.09f);
  pen.Line(0.3f, top, 0.3f, 0.5f, steel, 0.09f);
  // When open, the right leg stops at 0.28 + 0.06 = 0.34, above the body's top at 0.46, and that
  // gap is what shows the lock as open.
  pen.Line(0.7f, top, 0.7f, open ? top + 0.06f : 0.5f, steel, 0.09f);
  // Drawn after the legs, so it hides their lower ends at y 0.5.
  pen.Rect(0.18f, 0.46f, 0.82f, 0.92f, IM_COL32(230, 180, 60, 255), 0.08f);
  pen.Disc(0.5f, 0.64f, 0.07f, IM_COL32(80, 60, 20, 255));
  pen.Triangle(0.5f, 0.62f, 0.56f, 0.82f, 0.44f, 0.82f, IM_COL32(80, 60, 20, 255));
}

void Gear(const Pen& pen) {
  ImVec2 c = pen.Center();
  for (int k = 0; k < 8; ++k) {
    float a = static_cast<float>(k) * kPi / 4.0f;
    float half = 0.16f;
    auto at = [&](float r, float da) {
      return ImVec2(c.x + pen.S(r) * std::cos(a + da), c.y + pen.S(r) * std::sin(a + da));
    };
    // Each tooth narrows from 0.16 radians either side at its root to 0.096 at its tip. The root
    // at radius 0.26 lies inside the disc of radius 0.32 drawn next, so no gap shows between them.
    pen.Quad(at(0.26f, -half), at(0.46f, -half * 0.6f), at(0.46f, half * 0.6f), at(0.26f, half), kWhite);
  }
  pen.Disc(0.5f, 0.5f, 0.32f, kWhite);
  // A translucent dark disc, not a real hole. Black stays black under any tint, and only its alpha
  // follows the tint.
  pen.Disc(0.5f, 0.5f, 0.12f, IM_COL32(0, 0, 0, 110));
}

// A larger inset lowers the tip and pulls the sides in, giving a smaller flame inside the first.
// With 0.16 the tip moves from y 0.06 to 0.22 and the lower sides from x 0.22 and 0.78 to 0.38 and
// 0.62.
void Flame(const Pen& pen, float inset, ImU32 color) {
  ImDrawList& l = pen.list;
  l.PathLineTo(pen.P(0.5f, 0.06f + inset));
  l.PathBezierCubicCurveTo(pen.P(0.62f, 0.3f), pen.P(0.84f - inset, 0.5f), pen.P(0.78f - inset, 0.72f));
  l.PathBezierCubicCurveTo(pen.P(0.72f - inset, 0.9f - inset * 0.5f), pen.P(0.28f + inset, 0.9f - inset * 0.5f),
                           pen.P(0.22f + inset, 0.72f));
  // Each curve starts where the last one ended, and this one returns to the tip, closing the
  // outline before the fill uses up the path.
  l.PathBezierCubicCurveTo(pen.P(0.16f + inset, 0.5f), pen.P(0.38f, 0.3f), pen.P(0.5f, 0.06f + inset));
  l.PathFillConvex(pen.C(color));
}

using Drawer = void (*)(const Pen&);

// Only the pointer to the name is kept, so it should be a string literal. A drawer is a plain
// function pointer, so a lambda used here cannot capture anything.
struct Entry {
  const char* name;
  Drawer draw;
};

const std::vector<Entry>& Entries() {
  // Built on the first call and kept from then on. Lookups go from the top, so of two entries with
  // the same name only the first would be drawn.
  static const std::vector<Entry> entries = {
      {"white", [](const Pen& p) { p.Rect(0, 0, 1, 1, kWhite); }},
      {"rounded", [](const Pen& p) { p.Rect(0, 0, 1, 1, kWhite, 0.2f); }},
      {"panel",
       [](const Pen& p) {
         p.Rect(0, 0, 1, 1, kWhite, 0.08f);
         // Uses the same corner rounding as the fill, so the border follows its edge.
         p.list.AddRect(p.P(0, 0), p.P(1, 1), p.C(IM_COL32(190, 190, 190, 255)), p.S(0.08f), 0, p.S(0.015f));
       }},
      {"button",
       [](const Pen& p) {
         p.Rect(0, 0, 1, 1, IM_COL32(200, 200, 200, 255), 0.22f);
         // Covers the top 86 percent of the grey shape, leaving a darker lip along the bottom.
         p.Rect(0, 0, 1, 0.86f, kWhite, 0.22f);
       }},
      {"bar", [](const Pen& p) { p.Rect(0, 0, 1, 1, kWhite, 0.5f); }},
      {"circle", [](const Pen& p) { p.Disc(0.5f, 0.5f, 0.5f, kWhite); }},
      {"ring", [](const Pen& p) { p.Circle(0.5f, 0.5f, 0.44f, kWhite, 0.1f); }},
      {"star", [](const Pen& p) { Star(p, IM_COL32(255, 205, 60, 255), IM_COL32(200, 130, 30, 255)); }},
      {"star_empty", [](const Pen& p) { Star(p, IM_COL32(110, 110, 110, 255), IM_COL32(60, 60, 60, 255)); }},
      {"coin",
       [](const Pen& p) {
         p.Disc(0.5f, 0.5f, 0.5f, IM_COL32(214, 150, 30, 255));
         p.Disc(0.5f, 0.5f, 0.41f, IM_COL32(255, 210, 70, 255));
         p.Circle(0.5f, 0.5f, 0.3f, IM_COL32(214, 150, 30, 255), 0.05f);
         p.Rect(0.45f, 0.3f, 0.55f, 0.7f, IM_COL32(214, 150, 30, 255), 0.05f);
       }},
      {"lock", [](const Pen& p) { Lock(p, false); }},
      {"unlock", [](const Pen& p) { Lock(p, true); }},
      {"check", [](const Pen& p) { p.Polyline({{0.18f, 0.55f}, {0.42f, 0.76f}, {0.82f, 0.26f}}, IM_COL32(60, 200, 80, 255), 0.13f); }},
      {"cross",
       [](const Pen& p) {
         p.Line(0.22f, 0.22f, 0.78f, 0.78f, IM_COL32(225, 65, 65, 255), 0.13f);
         p.Line(0.78f, 0.22f, 0.22f, 0.78f, IM_COL32(225, 65, 65, 255), 0.13f);
       }},
      {"arrow_left", [](const Pen& p) { p.Polyline({{0.62f, 0.18f}, {0.3f, 0.5f}, {0.62f, 0.82f}}, kWhite, 0.13f); }},
      {"arrow_right", [](const Pen& p) { p.Polyline({{0.38f, 0.18f}, {0.7f, 0.5f}, {0.38f, 0.82f}}, kWhite, 0.13f); }},
      {"arrow_up", [](const Pen& p) { p.Polyline({{0.18f, 0.62f}, {0.5f, 0.3f}, {0.82f, 0.62f}}, kWhite, 0.13f); }},
      {"arrow_down", [](const Pen& p) { p.Polyline({{0.18f, 0.38f}, {0.5f, 0.7f}, {0.82f, 0.38f}}, kWhite, 0.13f); }},
      {"play", [](const Pen& p) { p.Triangle(0.3f, 0.18f, 0.8f, 0.5f, 0.3f, 0.82f, kWhite); }},
      {"pause",
       [](const Pen& p) {
         p.Rect(0.26f, 0.2f, 0.42f, 0.8f, kWhite, 0.04f);
         p.Rect(0.58f, 0.2f, 0.74f, 0.8f, kWhite, 0.04f);
       }},
      {"home",
       [](const Pen& p) {
         p.Triangle(0.5f, 0.12f, 0.9f, 0.5f, 0.1f, 0.5f, kWhite);
         p.Rect(0.22f, 0.48f, 0.78f, 0.88f, kWhite);
         p.Rect(0.42f, 0.62f, 0.58f, 0.88f, IM_COL32(0, 0, 0, 110));
       }},
      {"replay",
       [](const Pen& p) {
         // Runs from -36 to 243 degrees, leaving a gap of 81 degrees at the top. The triangle sits
         // on the arc's starting end as the arrowhead.
         p.Arc(0.5f, 0.5f, 0.3f, -0.2f * kPi, 1.35f * kPi, kWhite, 0.1f);
         p.Triangle(0.66f, 0.1f, 0.86f, 0.34f, 0.58f, 0.4f, kWhite);
       }},
      {"settings", [](const Pen& p) { Gear(p); }},
      {"sound_on",
       [](const Pen& p) {
         Speaker(p);
         // Angles of 45 degrees either side of zero face right, away from the speaker.
         p.Arc(0.5f, 0.5f, 0.16f, -0.25f * kPi, 0.25f * kPi, kWhite, 0.06f);
         p.Arc(0.5f, 0.5f, 0.3f, -0.25f * kPi, 0.25f * kPi, kWhite, 0.06f);
       }},
      {"sound_off",
       [](const Pen& p) {
         Speaker(p);
         p.Line(0.62f, 0.38f, 0.86f, 0.62f, kWhite, 0.07f);
         p.Line(0.86f, 0.38f, 0.62f, 0.62f, kWhite, 0.07f);
       }},
      {"music_on", [](const Pen& p) { Note(p); }},
      {"music_off",
       [](const Pen& p) {
         Note(p);
         p.Line(0.12f, 0.12f, 0.88f, 0.88f, kWhite, 0.08f);
       }},
      {"video",
       [](const Pen& p) {
         p.Rect(0.1f, 0.28f, 0.66f, 0.72f, kWhite, 0.08f);
         p.Triangle(0.64f, 0.5f, 0.9f, 0.28f, 0.9f, 0.72f, kWhite);
       }},
      {"gift",
       [](const Pen& p) {
         p.Rect(0.16f, 0.44f, 0.84f, 0.9f, IM_COL32(220, 70, 70, 255));
         p.Rect(0.1f, 0.3f, 0.9f, 0.46f, IM_COL32(240, 95, 95, 255));
         // The ribbon comes after the box and the lid so that it crosses both.
         p.Rect(0.45f, 0.3f, 0.55f, 0.9f, IM_COL32(255, 210, 70, 255));
         p.Triangle(0.5f, 0.3f, 0.3f, 0.12f, 0.26f, 0.3f, IM_COL32(255, 210, 70, 255));
         p.Triangle(0.5f, 0.3f, 0.74f, 0.3f, 0.7f, 0.12f, IM_COL32(255, 210, 70, 255));
       }},
      {"needle",
       [](const Pen& p) {
         p.Triangle(0.5f, 0.0f, 0.8f, 1.0f, 0.2f, 1.0f, kWhite);
       }},
      {"gauge",
       [](const Pen& p) {
         p.Arc(0.5f, 0.5f, 0.44f, 0.75f * kPi, 2.25f * kPi, kWhite, 0.05f);
         // Eleven ticks, both ends included, 27 degrees apart: k = 10 gives 0.75 pi + 1.5 pi =
         // 2.25 pi, the arc's end.
         for (int k = 0; k <= 10; ++k) {
           float a = 0.75f * kPi + static_cast<float>(k) * 0.15f * kPi;
           ImVec2 c = p.Center();
           // Goes straight to the list because the ends are already in pixels, while Line expects
           // fractions.
           p.list.AddLine(ImVec2(c.x + p.S(0.34f) * std::cos(a), c.y + p.S(0.34f) * std::sin(a)),
                          ImVec2(c.x + p.S(0.42f) * std::cos(a), c.y + p.S(0.42f) * std::sin(a)), p.C(kWhite), p.S(0.03f));
         }
       }},
      {"joystick_base",
       [](const Pen& p) {
         p.Disc(0.5f, 0.5f, 0.5f, IM_COL32(255, 255, 255, 70));
         p.Circle(0.5f, 0.5f, 0.47f, IM_COL32(255, 255, 255, 170), 0.04f);
       }},
      {"joystick_handle",
       [](const Pen& p) {
         p.Disc(0.5f, 0.5f, 0.5f, IM_COL32(235, 235, 235, 255));
         p.Circle(0.5f, 0.5f, 0.34f, IM_COL32(170, 170, 170, 255), 0.05f);
       }},
      {"nitro",
       [](const Pen& p) {
         Flame(p, 0.0f, IM_COL32(60, 140, 255, 255));
         // The paler, inset flame must come second, or the larger one would cover it.
         Flame(p, 0.16f, IM_COL32(180, 230, 255, 255));
       }},
  };
  return entries;
}

}  // namespace

bool DrawPicture(ImDrawList& list, std::string_view name, ImVec2 min, ImVec2 max, ImU32 tint) {
  for (const Entry& e : Entries()) {
    // Compares the text itself, so the match is exact and depends on case.
    if (name != e.name) continue;
    e.draw(Pen{list, min, ImVec2(max.x - min.x, max.y - min.y), tint});
    return true;
  }
  return false;
}

bool HasPicture(std::string_view name) {
  for (const Entry& e : Entries())
    if (name == e.name) return true;
  return false;
}

const std::vector<std::string>& PictureNames() {
  // Filled once in table order, so the returned reference stays valid for later calls.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Entry& e : Entries()) out.emplace_back(e.name);
    return out;
  }();
  return names;
}

}  // namespace engine::ui
