// Lines too wide for the screen, broken at blanks.
#pragma once

#include <cstddef>

#include "quote/quote_lines.h"

namespace pithy {

// Copies the lines to out, each line wider than width broken into lines of
// at most width columns: at the last blank that fits, or, for a word wider
// than the whole line, inside the word. The blanks at a break are dropped.
// A continued line keeps the indentation of the line it continues when that
// takes less than half the width; deeper indentation of a line that must be
// broken is dropped. The width is at least 1.
void Reflow(const QuoteLines& lines, std::size_t width, QuoteLines& out);

}  // namespace pithy
