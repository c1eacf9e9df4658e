// The colour markup of texts: named and hexadecimal colours, nested tags, and text kept as written where a
// tag does not parse.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/ui.h"

namespace engine {
namespace ui {
namespace {

// Turns marked-up text into runs, each a stretch of text in one colour. ParseRichText scans for
// tags, has ParseColor read the value of an opening tag and keeps the open colours on a stack;
// Append adds each finished stretch and merges it with a neighbour of equal colour. Text::runs
// caches the result against the text, colour and rich flag it was built from. ColorToHex goes the
// other way, from a colour to a string.
struct NamedColor {
  const char* name;
  // Red is in the top byte and alpha in the lowest: 0xffa500ff is red 255, green 165, blue 0,
  // opaque.
  unsigned rgba;
};

// The names the markup has always understood.
constexpr std::array<NamedColor, 23> kNamed = {{
    {"aqua", 0x00ffffff},  {"black", 0x000000ff},     {"blue", 0x0000ffff},      {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},  {"darkblue", 0x0000a0ff},  {"fuchsia", 0xff00ffff},   {"green", 0x008000ff},
    {"grey", 0x808080ff},  {"gray", 0x808080ff},      {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},  {"navy", 0x000080ff},      {"olive", 0x808000ff},
    {"orange", 0xffa500ff}, {"purple", 0x800080ff},   {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},  {"white", 0xffffffff},     {"yellow", 0xffff00ff},
}};

Vec4 FromRgba(unsigned rgba) {
  return Vec4(static_cast<float>((rgba >> 24) & 0xff) / 255.0f, static_cast<float>((rgba >> 16) & 0xff) / 255.0f,
              static_cast<float>((rgba >> 8) & 0xff) / 255.0f, static_cast<float>(rgba & 0xff) / 255.0f);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// at must not exceed text.size(), or the unsigned subtraction wraps.
bool StartsWithIgnoringCase(std::string_view text, size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && EqualsIgnoringCase(text.substr(at, prefix.size()), prefix);
}

void Append(std::vector<TextRun>& out, std::string_view piece, const Vec4& color) {
  if (piece.empty()) return;
  // An empty or rejected tag leaves no seam: "a<color=red></color>b" gives the single run "ab".
  if (!out.empty() && out.back().color == color) {
    out.back().text.append(piece);
    return;
  }
  out.push_back({std::string(piece), color});
}

}  // namespace

// color is written only on success, so after false it still holds what the caller had.
bool ParseColor(std::string_view text, Vec4& color) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  if (!text.empty() && text.front() == '#') {
    std::string_view hex = text.substr(1);
    // Checked before the loop: eight digits fill 32 bits exactly, so value cannot overflow.
    if (hex.size() != 6 && hex.size() != 8) return false;
    unsigned value = 0;
    for (char c : hex) {
      int d = HexDigit(c);
      if (d < 0) return false;
      value = value * 16u + static_cast<unsigned>(d);
    }
    // Six digits mean opaque: ff8000 becomes 0xff8000ff.
    if (hex.size() == 6) value = (value << 8) | 0xffu;
    color = FromRgba(value);
    return true;
  }
  for (const auto& named : kNamed) {
    if (EqualsIgnoringCase(text, named.name)) {
      color = FromRgba(named.rgba);
      return true;
    }
  }
  return false;
}

std::string ColorToHex(const Vec4& color) {
  // Clamped, then rounded to the nearest step: 0.5 gives 127.5, which becomes 128 and prints as
  // 80.
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char text[10];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
  return text;
}

void ParseRichText(std::string_view text, const Vec4& baseColor, std::vector<TextRun>& out) {
  out.clear();
  std::vector<Vec4> stack;  // colours of the open tags
  auto current = [&] { return stack.empty() ? baseColor : stack.back(); };
  // Start of the text not yet appended. A rejected tag does not move it, so the tag's characters
  // go out with the text around them.
  size_t plainFrom = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    size_t close = text.find('>', i);
    // With no '>' ahead, no later tag can close either; the rest is plain.
    if (close == std::string_view::npos) break;
    size_t consumed = 0;
    if (StartsWithIgnoringCase(text, i, "<color=")) {
      Vec4 color;
      if (ParseColor(text.substr(i + 7, close - i - 7), color)) {
        // Appended before the push, because the text in front of the tag still has the outer
        // colour.
        Append(out, text.substr(plainFrom, i - plainFrom), current());
        stack.push_back(color);
        consumed = close + 1 - i;
      }
    } else if (StartsWithIgnoringCase(text, i, "</color>") && !stack.empty()) {
      Append(out, text.substr(plainFrom, i - plainFrom), current());
      stack.pop_back();
      consumed = 8;
    }
    if (consumed == 0) {
      // One step, not past close, so a good tag inside a bad one is found: "<b<color=red>x" keeps
      // "<b" and colours x.
      ++i;  // not a tag we take: it stays in the text
      continue;
    }
    i += consumed;
    plainFrom = i;
  }
  // A tag left open colours everything to the end.
  Append(out, text.substr(plainFrom), current());
}

}  // namespace ui

const std::vector<ui::TextRun>& Text::runs() {
  // The reference returned is to the cached vector, which a call after a change rewrites in place.
  if (parsed_ && text == parsedText_ && color == parsedColor_ && richText == parsedRich_) return runs_;
  parsedText_ = text;
  parsedColor_ = color;
  parsedRich_ = richText;
  parsed_ = true;
  if (richText) {
    ui::ParseRichText(text, color, runs_);
  } else {
    runs_.clear();
    if (!text.empty()) runs_.push_back({text, color});
  }
  return runs_;
}

}  // namespace engine
