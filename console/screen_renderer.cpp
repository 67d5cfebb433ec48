/*
 * Turns the 80x25 screen model into ECMA-48 bytes and sends only what the terminal does not
 * already show. ScreenRenderer keeps a copy of the cells last sent, plus the terminal's cursor
 * position, attribute and cursor visibility. Render compares the model with that copy and, for
 * each cell that differs, moves with MoveTo, sends SgrOf only when the attribute changes, and
 * writes the glyph with AppendGlyph. RenderTooSmall replaces the display with a centred notice,
 * then calls Forget so that the next Render redraws every cell.
 */
#include "console/screen_renderer.h"

#include <algorithm>

#include "console/cp437.h"

namespace pithy {

int AnsiHue(int dosColour) {
  // Blue, green, red as bits 0, 1, 2 on the PC; red, green, blue in ANSI.
  const int hue = dosColour & 7;
  // Bits 0 and 2 swap and bit 1 stays: DOS 6 gives 0 | 2 | 1 = 3. The brightness bit 3 is masked
  // off.
  return ((hue & 1) << 2) | (hue & 2) | ((hue & 4) >> 2);
}

std::string SgrOf(unsigned char attribute) {
  const int foreground = attribute & 15;
  const int background = (attribute >> 4) & 7;
  // Attribute 0x1E: foreground 14 is bright, so 90 + AnsiHue(14) = 93, and background 1 gives 44.
  // Bit 7 of the attribute never reaches the SGR.
  const int fg = (foreground < 8 ? 30 : 90) + AnsiHue(foreground);
  return "\x1b[" + std::to_string(fg) + ";" + std::to_string(40 + AnsiHue(background)) + "m";
}

std::string ScreenRenderer::Farewell() { return "\x1b[0m\x1b[?7h\x1b[?25h"; }

std::vector<std::string> TooSmallNotice(int rows, int columns) {
  const std::string text = "The window must be at least " + std::to_string(Screen::kColumns) + "x" +
                           std::to_string(Screen::kRows) + "; it is now " + std::to_string(columns) + "x" +
                           std::to_string(rows) + ".";
  // At least 1, because with a width of 0 the cutting branch would take nothing from the word and
  // never end.
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  // Broken at blanks where it can be; a word wider than the window is cut.
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    while (!word.empty()) {
      // This is the room after the line and one blank, clamped at 0. At width 30, after the
      // 27-character first line only 2 is left, so "80x25;" starts a new line.
      const std::size_t room = line.empty() ? width : width - std::min(width, line.size() + 1);
      if (word.size() <= room) {
        line += (line.empty() ? "" : " ") + word;
        word.clear();
      } else if (line.empty()) {
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
      } else {
        lines.push_back(line);
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void ScreenRenderer::Forget() {
  known_ = false;
  row_ = 0;
  column_ = 0;
  attribute_ = -1;
  cursorShown_ = -1;
}

std::string ScreenRenderer::RenderTooSmall(int rows, int columns) {
  const std::vector<std::string> lines = TooSmallNotice(rows, columns);
  std::string out = "\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
  // Centres the block: 20 rows and one line give row (20 - 1) / 2 + 1 = 10. With more lines than
  // rows the block starts at row 1, and the loop drops lines past the last row.
  const int top = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = top + static_cast<int>(i);
    if (row > rows) break;
    const int column = std::max(1, (columns - static_cast<int>(lines[i].size())) / 2 + 1);
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + lines[i];
  }
  out += "\x1b[?7h";
  // The clear wiped what shown_ holds, so the next Render must send every cell and state the
  // cursor again.
  Forget();
  return out;
}

void ScreenRenderer::MoveTo(std::string& out, int row, int column) {
  if (row == row_ && column == column_) return;
  // A column_ of 0 means the position is unknown. A relative move therefore needs a known column
  // and only goes forward; any other move is a full position.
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
  // Unless some cell differs or the state is unknown, no cell bytes and no autowrap toggles are
  // sent at all.
  bool changed = !known_;
  for (int row = 1; row <= Screen::kRows && !changed; ++row) {
    for (int column = 1; column <= Screen::kColumns && !changed; ++column) {
      changed = screen.At(row, column) !=
                shown_[static_cast<std::size_t>((row - 1) * Screen::kColumns + column - 1)];
    }
  }
  if (changed) {
    // The cursor stays hidden while cells are drawn; the block after the loop shows it again when
    // asked.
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
    // A model cursor column past 80 is shown in column 80.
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
