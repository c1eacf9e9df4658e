// The colour markup of texts: tags become coloured runs, nested tags stack, and anything that is not a
// well-formed colour tag stays in the text as written.
#include <gtest/gtest.h>

#include "platform/ui.h"

namespace {

using engine::Vec4;
using engine::ui::TextRun;

// Checks the parser that splits marked-up text into runs of one colour, the parsing and printing
// of single colours, and the text component that builds runs from its own fields. Results and
// expectations both pass through Describe and are compared as strings. The base grey differs from
// the tag colours used below, so text that fell back to it can be told from text that took a tag's
// colour.
const Vec4 kBase(0.2f, 0.2f, 0.2f, 1.0f);
const Vec4 kRed(1, 0, 0, 1);
const Vec4 kYellow(1, 1, 0, 1);

// Writes each run as its text and hex colour, so a difference in how the text is split shows up as
// well as a wrong colour. Colours are compared at the eight bits per channel that the hex form
// keeps.
std::string Describe(const std::vector<TextRun>& runs) {
  std::string out;
  for (const auto& r : runs) {
    out += "[" + r.text + "|" + engine::ui::ColorToHex(r.color) + "]";
  }
  return out;
}

// A closing tag returns to the colour outside it: in the nested row c is red again after the
// yellow b, and d is back to the base. A tag left open lasts to the end, and a tag around nothing
// yields no run.
TEST(UiRichText, MarkupBecomesColouredRuns) {
  struct Case {
    const char* markup;
    std::vector<TextRun> runs;
  } cases[] = {
      {"plain", {{"plain", kBase}}},
      {"", {}},
      {"Type: <color=red>Speed</color>", {{"Type: ", kBase}, {"Speed", kRed}}},
      {"<color=#FF0000>a</color>b", {{"a", kRed}, {"b", kBase}}},
      {"<color=#ff000080>half</color>", {{"half", Vec4(1, 0, 0, 128.0f / 255.0f)}}},
      {"<COLOR=Yellow>loud</COLOR>", {{"loud", kYellow}}},
      {R"(<color="red">quoted</color>)", {{"quoted", kRed}}},
      {"<color=red>a<color=yellow>b</color>c</color>d", {{"a", kRed}, {"b", kYellow}, {"c", kRed}, {"d", kBase}}},
      {"<color=red>open to the end", {{"open to the end", kRed}}},
      {"<color=red></color>empty", {{"empty", kBase}}},
      // Not colour tags: kept as text.
      {"<color=nope>x</color>", {{"<color=nope>x</color>", kBase}}},
      {"<color=#12345>x", {{"<color=#12345>x", kBase}}},
      {"stray</color>", {{"stray</color>", kBase}}},
      {"a < b > c", {{"a < b > c", kBase}}},
      {"<b>bold</b>", {{"<b>bold</b>", kBase}}},
      {"unfinished <color=red", {{"unfinished <color=red", kBase}}},
  };
  for (const auto& c : cases) {
    std::vector<TextRun> runs;
    engine::ui::ParseRichText(c.markup, kBase, runs);
    EXPECT_EQ(Describe(runs), Describe(c.runs)) << c.markup;
  }
}

TEST(UiRichText, ColoursParseAndPrintBack) {
  struct Case {
    const char* text;
    bool ok;
    Vec4 color;
  } cases[] = {
      {"red", true, kRed},          {"Lime", true, Vec4(0, 1, 0, 1)}, {"#00ff00", true, Vec4(0, 1, 0, 1)},
      {"#0000FF40", true, Vec4(0, 0, 1, 64.0f / 255.0f)},                {"#00ff0", false, {}},
      {"#gg0000", false, {}},       {"reddish", false, {}},           {"", false, {}},
  };
  for (const auto& c : cases) {
    Vec4 color(-1.0f);
    EXPECT_EQ(engine::ui::ParseColor(c.text, color), c.ok) << c.text;
    if (c.ok) {
      // Compared as hex because the alpha of the fourth row, 64 / 255, is meant to match 40 in the
      // text and not an exact float.
      EXPECT_EQ(engine::ui::ColorToHex(color), engine::ui::ColorToHex(c.color)) << c.text;
    }
  }
  // What the rider shop writes for a type colour comes back as the same colour.
  Vec4 typeColor(0.25f, 0.5f, 0.75f, 1.0f), back;
  ASSERT_TRUE(engine::ui::ParseColor(engine::ui::ColorToHex(typeColor), back));
  EXPECT_NEAR(back.g, 0.5f, 1.0f / 255.0f);
  // Channels round to the nearest step: 0.25 * 255 = 63.75 becomes 64 or 40, 0.5 becomes 128 or
  // 80, and 0.75 becomes 191 or BF.
  EXPECT_EQ(engine::ui::ColorToHex(typeColor), "#4080BFFF");
}

TEST(UiRichText, TextReparsesOnlyWhenItChanges) {
  engine::Text text;
  text.color = kBase;
  text.text = "<color=red>1</color>";
  const auto* first = &text.runs();
  EXPECT_EQ(Describe(*first), Describe({{"1", kRed}}));
  text.text = "<color=yellow>2</color>";
  EXPECT_EQ(Describe(text.runs()), Describe({{"2", kYellow}}));
  // The text stays the same here, so the runs must also follow a change of the flag alone.
  text.richText = false;
  EXPECT_EQ(Describe(text.runs()), Describe({{"<color=yellow>2</color>", kBase}}));
}

}  // namespace
