// Places coloured runs on lines: breaks at spaces to fit a width (a word wider than the line stays whole),
// and at line feeds. Independent of the font: the caller measures.
#pragma once

#include <vector>

#include "platform/ui.h"

namespace engine::ui {

struct PlacedPiece {
  int run;
  int begin, end;  // bytes of runs[run].text
  float x;         // from the line's left edge
  int line;
};

struct TextLayout {
  std::vector<PlacedPiece> pieces;
  std::vector<float> lineWidths;
  std::vector<PlacedPiece> word;  // scratch: the word being placed
  int lineCount() const { return static_cast<int>(lineWidths.size()); }
};

// Width of text [begin, end) as drawn.
using MeasureFn = float (*)(const char* begin, const char* end, void* context);

// maxWidth <= 0 or wrap false: lines break only at line feeds. Reuses out's buffers.
void LayoutText(const std::vector<TextRun>& runs, float maxWidth, bool wrap, MeasureFn measure, void* context,
                TextLayout& out);

}  // namespace engine::ui
