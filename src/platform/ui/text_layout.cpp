// Greedy line breaking over coloured runs. Words may cross run boundaries ("<color=red>He</color>llo" is one
// word), so a word is gathered as pieces before it is placed.
#include "platform/ui/text_layout.h"

namespace engine::ui {

void LayoutText(const std::vector<TextRun>& runs, float maxWidth, bool wrap, MeasureFn measure, void* context,
                TextLayout& out) {
  out.pieces.clear();
  out.lineWidths.clear();
  out.word.clear();
  bool breaks = wrap && maxWidth > 0.0f;
  int line = 0;
  float x = 0.0f;         // end of the last word on this line
  float lineWidth = 0.0f;
  float pendingSpace = 0.0f;  // spaces after the last word, placed only if another word follows on the line
  float wordWidth = 0.0f;

  auto placeWord = [&] {
    if (out.word.empty()) return;
    float start = x + pendingSpace;
    if (breaks && x > 0.0f && start + wordWidth > maxWidth) {
      out.lineWidths.push_back(lineWidth);
      ++line;
      start = 0.0f;
    }
    float at = start;
    for (PlacedPiece piece : out.word) {
      float w = measure(runs[static_cast<size_t>(piece.run)].text.data() + piece.begin,
                        runs[static_cast<size_t>(piece.run)].text.data() + piece.end, context);
      piece.x = at;
      piece.line = line;
      out.pieces.push_back(piece);
      at += w;
    }
    x = at;
    lineWidth = at;
    pendingSpace = 0.0f;
    out.word.clear();
    wordWidth = 0.0f;
  };

  for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
    const std::string& text = runs[static_cast<size_t>(r)].text;
    int i = 0, n = static_cast<int>(text.size());
    while (i < n) {
      char c = text[static_cast<size_t>(i)];
      if (c == '\n') {
        placeWord();
        out.lineWidths.push_back(lineWidth);
        ++line;
        x = lineWidth = pendingSpace = 0.0f;
        ++i;
        continue;
      }
      if (c == ' ' || c == '\t') {
        placeWord();
        int j = i;
        while (j < n && (text[static_cast<size_t>(j)] == ' ' || text[static_cast<size_t>(j)] == '\t')) ++j;
        if (x > 0.0f || line == 0 || !breaks) pendingSpace += measure(text.data() + i, text.data() + j, context);
        i = j;
        continue;
      }
      int j = i;
      while (j < n && text[static_cast<size_t>(j)] != ' ' && text[static_cast<size_t>(j)] != '\t' &&
             text[static_cast<size_t>(j)] != '\n')
        ++j;
      out.word.push_back({r, i, j, 0.0f, 0});
      wordWidth += measure(text.data() + i, text.data() + j, context);
      i = j;
    }
  }
  placeWord();
  out.lineWidths.push_back(lineWidth);
}

}  // namespace engine::ui
