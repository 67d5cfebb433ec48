/*
 * Checks the screen model's start state, the cursor through writes, the held wrap, scrolling on
 * row 25, colour attributes, range faults and bytes placed as glyphs. In the write cases, a mark
 * on row 5 shows how many rows the screen scrolled.
 */
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include "console/screen_renderer.h"

namespace pithy {
namespace {

TEST(ScreenModelTest, StartsBlankGreyOnBlack) {
  Screen screen;
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenModelTest, WritesWrapAndScroll) {
  // In the row-25 wrap case, digits 0 to 2 fill columns 78 to 80. Then 3 wraps and scrolls, so 3
  // and 4 land in columns 1 and 2 and the cursor waits at column 3.
  const struct {
    const char* what;
    int row, column;  // where the write starts
    int length;       // characters written ('0'..'9' repeated)
    LineEnd end;
    int cursorRow, cursorColumn;
    int checkRow, checkColumn;  // a cell that holds the last character
    int scrolled;               // rows the screen moved up
  } cases[] = {
      {"short, continued", 3, 5, 4, kContinue, 3, 9, 3, 8, 0},
      {"short, line end", 3, 5, 4, LineEnd::kNewLine, 4, 1, 3, 8, 0},
      {"wrap after column 80", 1, 1, 85, kContinue, 2, 6, 2, 5, 0},
      {"exactly 80 then line end: one row", 1, 1, 80, LineEnd::kNewLine, 2, 1, 1, 80, 0},
      {"exactly 80 continued waits", 1, 1, 80, kContinue, 1, 81, 1, 80, 0},
      {"line end on row 25 scrolls", 25, 1, 3, LineEnd::kNewLine, 25, 1, 24, 3, 1},
      {"wrap on row 25 scrolls", 25, 78, 5, kContinue, 25, 3, 25, 2, 1},
      {"line end on row 24 does not", 24, 1, 3, LineEnd::kNewLine, 25, 1, 24, 3, 0},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.MoveCursor(5, 1);
    screen.Put("mark");
    screen.MoveCursor(c.row, c.column);
    Text text;
    // The digits cycle 0 to 9, so the last character is known: 85 characters end in 4, found at
    // row 2, column 5 after the wrap.
    for (int i = 0; i < c.length; ++i) text += static_cast<char>('0' + i % 10);
    screen.Write({text}, c.end);
    EXPECT_EQ(screen.CursorRow(), c.cursorRow) << c.what;
    EXPECT_EQ(screen.CursorColumn(), c.cursorColumn) << c.what;
    EXPECT_EQ(screen.At(c.checkRow, c.checkColumn).character, text.back()) << c.what;
    // Row 5 minus the scroll count must still hold the mark, so scrolling moved the rows rather
    // than clearing them.
    EXPECT_EQ(screen.RowText(5 - c.scrolled).substr(0, 4), "mark") << c.what;
  }
}

TEST(ScreenModelTest, ScrollBringsABlankRowInTheCurrentColours) {
  Screen screen;
  screen.MoveCursor(2, 1);
  screen.Put("second");
  screen.SetColours(kYellow, kBlue);
  screen.MoveCursor(25, 1);
  // Write ends the line on row 25, so the screen scrolls: last moves to row 24, second to row 1,
  // and the new row 25 is blank in yellow on blue.
  screen.Write({"last"});
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "second");
  EXPECT_EQ(screen.RowText(24).substr(0, 4), "last");
  EXPECT_EQ(screen.RowText(25), Text(80, ' '));
  EXPECT_EQ(screen.At(25, 40).attribute, Attribute(kYellow, kBlue));
  EXPECT_EQ(screen.At(23, 40).attribute, Attribute(kLightGrey, kBlack)) << "old rows keep their colours";
}

TEST(ScreenModelTest, ColoursWithAndWithoutBackground) {
  Screen screen;
  screen.SetColours(14, 1);
  screen.Put("a");
  screen.SetColours(15);
  screen.Put("b");
  EXPECT_EQ(screen.At(1, 1).attribute, Attribute(14, 1));
  EXPECT_EQ(screen.At(1, 2).attribute, Attribute(15, 1)) << "the background stays";
  EXPECT_EQ(screen.Foreground(), 15);
  EXPECT_EQ(screen.Background(), 1);
  EXPECT_EQ(screen.At(1, 3).attribute, Attribute(7, 0)) << "setting colours changes no cell";
}

TEST(ScreenModelTest, ClearScreenInTheCurrentColours) {
  Screen screen;
  screen.MoveCursor(10, 10);
  screen.Put("gone");
  screen.SetColours(14, 1);
  screen.ClearScreen();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.At(row, column), (Cell{' ', Attribute(14, 1)})) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// Only one argument per case is out of range; foreground 7 is valid in the background 8 case, so
// only the background check can raise the fault.
TEST(ScreenModelTest, OutOfRangeIsFaultFive) {
  const struct {
    const char* what;
    void (*call)(Screen&);
  } cases[] = {
      {"row 0", [](Screen& s) { s.MoveCursor(0, 1); }},
      {"row 26", [](Screen& s) { s.MoveCursor(26, 1); }},
      {"column 81", [](Screen& s) { s.MoveCursor(1, 81); }},
      {"foreground 16", [](Screen& s) { s.SetColours(16); }},
      {"background 8", [](Screen& s) { s.SetColours(7, 8); }},
      {"negative foreground", [](Screen& s) { s.SetColours(-1, 0); }},
  };
  for (const auto& c : cases) {
    Screen screen;
    try {
      c.call(screen);
      ADD_FAILURE() << c.what << " accepted";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.code(), kIllegalCall) << c.what;
    }
  }
}

TEST(ScreenModelTest, ControlAndHighBytesAreGlyphs) {
  Screen screen;
  // CR and LF are stored as cells here and do not move the cursor, which stands at column 5 after
  // four bytes.
  screen.Put(std::string("\x01\x0d\x0a\xdb", 4));
  EXPECT_EQ(screen.RowText(1).substr(0, 4), std::string("\x01\x0d\x0a\xdb", 4));
  EXPECT_EQ(screen.CursorColumn(), 5);
}

}  // namespace
}  // namespace pithy
