// The 80x25 colour text screen as a grid of cells, written by the screen
// output rules: characters at the cursor, wrap after column 80, scroll when
// a line end or a wrap happens on row 25.
#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

#include "common/text_conventions.h"

namespace pithy {

// The 16 colours of the PC text palette; backgrounds take 0..7.
enum DosColour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kBrightWhite = 15,
};

// A cell: a code page 437 byte and a DOS attribute (background in bits 4..6,
// foreground in bits 0..3).
struct Cell {
  unsigned char character = ' ';
  unsigned char attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

constexpr unsigned char Attribute(int foreground, int background) {
  return static_cast<unsigned char>(((background & 7) << 4) | (foreground & 15));
}

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Blank, 7 on 0, cursor at row 1, column 1.
  Screen();

  // Blanks in the current colours everywhere; cursor to row 1, column 1.
  void ClearScreen();
  // kIllegalCall outside rows 1..25 and columns 1..80.
  void MoveCursor(int row, int column);
  // Colours for later writes; kIllegalCall for a foreground outside 0..15 or a
  // background outside 0..7.
  void SetColours(int foreground, int background);
  // The foreground alone: the background stays.
  void SetColours(int foreground);

  // Screen output of a write: the items' bytes at the cursor, then a line end
  // unless continued. Every byte is placed as its glyph.
  void Write(std::initializer_list<Item> items, LineEnd end = LineEnd::kNewLine);
  // The bytes at the cursor, each as its glyph.
  void Put(std::string_view bytes);
  // Column 1 of the next row, scrolling on row 25.
  void NewLine();

  const Cell& At(int row, int column) const;
  // The characters of a row, 80 bytes.
  Text RowText(int row) const;
  int CursorRow() const { return row_; }
  // 1..80; right after a character in column 80 the cursor waits beyond the
  // row (81) until the next character wraps it.
  int CursorColumn() const { return column_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  unsigned char CurrentAttribute() const { return Attribute(foreground_, background_); }

 private:
  void Scroll();
  Cell& CellAt(int row, int column) {
    return cells_[static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1)];
  }

  std::array<Cell, kRows * kColumns> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = kLightGrey;
  int background_ = kBlack;
};

}  // namespace pithy
