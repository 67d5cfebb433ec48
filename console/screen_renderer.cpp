#include "console/screen_renderer.h"

#include <algorithm>

#include "console/cp437.h"

namespace pithy {

int AnsiHue(int dosColour) {
  // Blue, green, red as bits 0, 1, 2 on the PC; red, green, blue in ANSI.
  const int hue = dosColour & 7;
  return ((hue & 1) << 2) | (hue & 2) | ((hue & 4) >> 2);
}

std::string SgrOf(unsigned char attribute) {
  const int foreground = attribute & 15;
  const int background = (attribute >> 4) & 7;
  const int fg = (foreground < 8 ? 30 : 90) + AnsiHue(foreground);
  return "\x1b[" + std::to_string(fg) + ";" + std::to_string(40 + AnsiHue(background)) + "m";
}

std::string ScreenRenderer::Farewell() { return "\x1b[0m\x1b[?7h\x1b[?25h"; }

void ScreenRenderer::MoveTo(std::string& out, int row, int column) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column_ != 0 && column > column_) {
    // Skipping unchanged cells of the same row is shorter than a position.
    const int skip = column - column_;
    out += skip == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(skip) + "C";
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  row_ = row;
  column_ = column;
}

void ScreenRenderer::AppendGlyph(std::string& out, unsigned char character) const {
  if (utf8_) {
    AppendUtf8(out, Cp437Glyph(character));
  } else if (character >= 32 && character < 127) {
    out += static_cast<char>(character);
  } else {
    out += character == 0 ? ' ' : '?';
  }
}

std::string ScreenRenderer::Render(const Screen& screen, bool showCursor) {
  std::string out;
  bool changed = !known_;
  for (int row = 1; row <= Screen::kRows && !changed; ++row) {
    for (int column = 1; column <= Screen::kColumns && !changed; ++column) {
      changed = screen.At(row, column) !=
                shown_[static_cast<std::size_t>((row - 1) * Screen::kColumns + column - 1)];
    }
  }
  if (changed) {
    if (cursorShown_ != 0) out += "\x1b[?25l";
    cursorShown_ = 0;
    out += "\x1b[?7l";
    if (!known_) {
      // What the terminal showed before is not ours; cells beyond the 80x25
      // corner are cleared once and never touched again.
      out += "\x1b[0m\x1b[2J";
      attribute_ = -1;
      row_ = 0;
      column_ = 0;
    }
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        const Cell& cell = screen.At(row, column);
        Cell& shown = shown_[static_cast<std::size_t>((row - 1) * Screen::kColumns + column - 1)];
        if (known_ && cell == shown) continue;
        MoveTo(out, row, column);
        if (cell.attribute != attribute_) {
          out += SgrOf(cell.attribute);
          attribute_ = cell.attribute;
        }
        AppendGlyph(out, cell.character);
        shown = cell;
        // In column 80 with autowrap off, terminals disagree on where the
        // cursor stays; the next cell is placed by position.
        column_ = column < Screen::kColumns ? column + 1 : 0;
        if (column_ == 0) row_ = 0;
      }
    }
    out += "\x1b[?7h";
    known_ = true;
  }
  if (showCursor) {
    MoveTo(out, screen.CursorRow(), std::min(screen.CursorColumn(), Screen::kColumns));
    if (cursorShown_ != 1) out += "\x1b[?25h";
    cursorShown_ = 1;
  } else if (cursorShown_ != 0) {
    out += "\x1b[?25l";
    cursorShown_ = 0;
  }
  return out;
}

}  // namespace pithy
