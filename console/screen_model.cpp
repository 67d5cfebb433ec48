/*
 * Keeps the 25 by 80 screen as one flat array of cells in row order, with a 1-based cursor and the
 * current colours. Put stores each byte with the current attribute and holds the wrap past column
 * 80 until the next byte. NewLine and the wrap scroll on row 25.
 */
#include "console/screen_model.h"

#include <algorithm>

namespace pithy {

Screen::Screen() { ClearScreen(); }

void Screen::ClearScreen() {
  cells_.fill(Cell{' ', CurrentAttribute()});
  row_ = 1;
  column_ = 1;
}

void Screen::MoveCursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) RaiseFault(kIllegalCall);
  row_ = row;
  column_ = column;
}

void Screen::SetColours(int foreground, int background) {
  // The background is checked first, and the foreground is checked before background_ is set, so a
  // call with either value out of range changes neither colour.
  if (background < 0 || background > 7) RaiseFault(kIllegalCall);
  SetColours(foreground);
  background_ = background;
}

void Screen::SetColours(int foreground) {
  if (foreground < 0 || foreground > 15) RaiseFault(kIllegalCall);
  foreground_ = foreground;
}

void Screen::Write(std::initializer_list<Item> items, LineEnd end) {
  for (const Item& item : items) Put(item.bytes());
  if (end == LineEnd::kNewLine) NewLine();
}

void Screen::Put(std::string_view bytes) {
  for (char byte : bytes) {
    if (column_ > kColumns) {
      // The wrap waits for the next character, so that exactly 80
      // characters and a line end make one row, not a row and a blank one.
      NewLine();
    }
    CellAt(row_, column_) = Cell{static_cast<unsigned char>(byte), CurrentAttribute()};
    ++column_;
  }
}

void Screen::NewLine() {
  column_ = 1;
  if (row_ == kRows) {
    Scroll();
  } else {
    ++row_;
  }
}

void Screen::Scroll() {
  // Rows 2 to 25 move up one row. Only the new bottom row takes the current attribute; the others
  // keep theirs.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', CurrentAttribute()});
}

const Cell& Screen::At(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) RaiseFault(kIllegalCall);
  // For example, row 2, column 1 is index 80.
  return cells_[static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1)];
}

Text Screen::RowText(int row) const {
  Text text;
  for (int column = 1; column <= kColumns; ++column) {
    text += static_cast<char>(At(row, column).character);
  }
  return text;
}

}  // namespace pithy
