/*
 * Checks the renderer against exact terminal bytes, along with the helpers it relies on: the
 * DOS-to-ANSI colour mapping, the code page 437 glyph table, UTF-8 to cell conversion and the
 * too-small notice's line breaking. Each case builds its own Screen and ScreenRenderer. Most cases
 * draw a first frame before the step under test, so only the difference is compared.
 */
#include "console/screen_renderer.h"

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace pithy {
namespace {

TEST(ScreenRendererTest, DosColoursToAnsi) {
  // DOS: 1 blue, 4 red, 3 cyan, 6 brown. ANSI: 1 red, 4 blue, 6 cyan, 3 yellow.
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The index is dos % 8 because the brightness bit never changes the hue.
  for (int dos = 0; dos < 16; ++dos) EXPECT_EQ(AnsiHue(dos), ansi[dos % 8]) << dos;
  const struct {
    int foreground, background;
    const char* sgr;
  } cases[] = {
      {7, 0, "\x1b[37;40m"},  {14, 1, "\x1b[93;44m"}, {15, 1, "\x1b[97;44m"},
      {12, 0, "\x1b[91;40m"}, {4, 6, "\x1b[31;43m"},  {8, 3, "\x1b[90;46m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SgrOf(Attribute(c.foreground, c.background)), c.sgr) << c.foreground << " on " << c.background;
  }
}

TEST(ScreenRendererTest, FirstFrameClearsAndSendsEveryCell) {
  Screen screen;
  screen.Put("Hi");
  ScreenRenderer renderer(true);
  const std::string out = renderer.Render(screen, false);
  // rfind from position 0 matches only at the start: cursor hidden, autowrap off, cleared, then
  // row 1 column 1 in 37;40 with the two letters and the blanks after them.
  EXPECT_EQ(out.rfind("\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J\x1b[1;1H\x1b[37;40mHi   ", 0), 0u);
  EXPECT_EQ(out.substr(out.size() - 5), "\x1b[?7h") << "autowrap back on at the end";
  // 1998 blanks and the two letters, each cell once.
  std::size_t blanks = 0;
  for (char c : out) blanks += c == ' ' ? 1 : 0;
  // 80 x 25 = 2000 cells, less the two letters. No sequence sent here holds a blank, so each blank
  // counted is one cell.
  EXPECT_EQ(blanks, 1998u);
  // ESC[?1049 is the prefix of the alternate screen switch.
  EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos) << "never the alternate screen";
}

// After a first frame, a change sends only the cells that differ.
TEST(ScreenRendererTest, SendsOnlyChangedCells) {
  const struct {
    const char* what;
    void (*change)(Screen&);
    const char* bytes;
  } cases[] = {
      {"nothing", [](Screen&) {}, ""},
      {"one cell",
       [](Screen& s) {
         s.MoveCursor(5, 10);
         s.Put("X");
       },
       "\x1b[?7l\x1b[5;10HX\x1b[?7h"},
      {"same text again",
       [](Screen& s) {
         s.MoveCursor(1, 1);
         s.Put("ab");
       },
       ""},
      {"two cells of a row",
       [](Screen& s) {
         s.MoveCursor(5, 10);
         s.Put("X");
         // After X the tracked column is 11, so column 14 is reached with ESC[3C.
         s.MoveCursor(5, 14);
         s.Put("Y");
       },
       "\x1b[?7l\x1b[5;10HX\x1b[3CY\x1b[?7h"},
      {"neighbours",
       [](Screen& s) {
         s.MoveCursor(5, 10);
         s.Put("XY");
         // Z follows Y where the cursor already is, so no move is sent between them.
         s.MoveCursor(5, 12);
         s.Put("Z");
       },
       "\x1b[?7l\x1b[5;10HXYZ\x1b[?7h"},
      {"column 80 then the next row",
       [](Screen& s) {
         s.MoveCursor(3, 80);
         s.Put("*");
         // After column 80 the position is unknown, so row 4 gets a full position.
         s.MoveCursor(4, 1);
         s.Put("*");
       },
       "\x1b[?7l\x1b[3;80H*\x1b[4;1H*\x1b[?7h"},
      {"new colour",
       [](Screen& s) {
         s.SetColours(12, 0);
         s.MoveCursor(2, 2);
         s.Put("*");
       },
       "\x1b[?7l\x1b[2;2H\x1b[91;40m*\x1b[?7h"},
      {"colour alone",
       [](Screen& s) {
         s.SetColours(14, 1);
         s.MoveCursor(1, 1);
         // The character matches the first frame, yet the new attribute alone makes the cell
         // differ.
         s.Put("a");
       },
       "\x1b[?7l\x1b[1;1H\x1b[93;44ma\x1b[?7h"},
      {"code page glyphs",
       [](Screen& s) {
         s.MoveCursor(7, 1);
         // Both bytes go out as their UTF-8 glyphs, with no move between the adjacent cells.
         s.Put("\x01\xdb");
       },
       "\x1b[?7l\x1b[7;1H\xe2\x98\xba\xe2\x96\x88\x1b[?7h"},
  };
  for (const auto& c : cases) {
    Screen screen;
    // Every case starts from the same first frame, so each expected string holds only the bytes of
    // the change.
    screen.Put("ab");
    ScreenRenderer renderer(true);
    renderer.Render(screen, false);
    c.change(screen);
    EXPECT_EQ(renderer.Render(screen, false), c.bytes) << c.what;
    // shown_ now holds the change, so it is sent once.
    EXPECT_EQ(renderer.Render(screen, false), "") << c.what << ": sent once";
  }
}

TEST(ScreenRendererTest, CursorShownAtTheModelCursor) {
  Screen screen;
  ScreenRenderer renderer(true);
  renderer.Render(screen, false);
  screen.MoveCursor(15, 35);
  // No cell changed, so only the position and ESC[?25h are sent.
  EXPECT_EQ(renderer.Render(screen, true), "\x1b[15;35H\x1b[?25h");
  EXPECT_EQ(renderer.Render(screen, true), "");
  EXPECT_EQ(renderer.Render(screen, false), "\x1b[?25l");
  // Right after column 80 the cursor shows in column 80.
  screen.MoveCursor(3, 80);
  screen.Put("z");
  // After the cell in column 80 the tracked position is reset, so the cursor is placed with a full
  // ESC[3;80H.
  EXPECT_EQ(renderer.Render(screen, true), "\x1b[?7l\x1b[3;80Hz\x1b[?7h\x1b[3;80H\x1b[?25h");
}

TEST(ScreenRendererTest, AsciiTerminalGetsQuestionMarks) {
  Screen screen;
  screen.Put(std::string("A\x01\xdb\x7f", 4));
  ScreenRenderer renderer(false);
  const std::string out = renderer.Render(screen, false);
  // The bytes 0x01, 0xDB and 0x7F each become '?', and the cells after them go out as blanks.
  EXPECT_NE(out.find("A???    "), std::string::npos);
}

TEST(ScreenRendererTest, GlyphTable) {
  const struct {
    unsigned char byte;
    char32_t glyph;
  } cases[] = {{0, U' '},        {1, U'\u263A'},   {13, U'\u266A'},  {27, U'\u2190'},
               {65, U'A'},       {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'},
               {205, U'\u2550'}, {225, U'\u00DF'}, {254, U'\u25A0'}, {255, U'\u00A0'}};
  for (const auto& c : cases) EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << int{c.byte};
  // Every byte above 127 comes back from its glyph.
  for (int byte = 128; byte < 256; ++byte)
    EXPECT_EQ(Cp437Byte(Cp437Glyph(static_cast<unsigned char>(byte))), byte);
}

TEST(ScreenRendererTest, Utf8TextAsCells) {
  const struct {
    const char* what;
    std::string utf8;
    std::string cells;
  } cases[] = {
      {"ASCII as it is", "C:\\QUOTES.TXT", "C:\\QUOTES.TXT"},
      {"umlauts", "Spr\303\274che", "Spr\201che"},
      {"a box corner of three bytes", "\xe2\x95\x94", "\xc9"},
      {"a character the page lacks", "a\342\202\254b", "a?b"},
      {"four bytes", "\xf0\x9f\x98\x80", "?"},
      {"a C1 control", "\xc2\x9b", "?"},
      {"a lone continuation byte", "a\233b", "a?b"},
      {"a code page 437 byte that is no UTF-8", "\x81", "?"},
      {"a character cut off by the end", "a\xe2\x82", "a??"},
      {"an overlong form", "\xc0\xaf", "??"},
      {"an overlong three-byte form", "\xe0\x81\x81", "???"},
      {"a surrogate", "\xed\xa0\x80", "???"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "????"},
  };
  // A character the page lacks, even a well-formed one, becomes one '?'. A malformed sequence
  // becomes one '?' per byte.
  for (const auto& c : cases) EXPECT_EQ(Cp437Cells(c.utf8), c.cells) << c.what;
}

TEST(ScreenRendererTest, AfterForgetTheNextFrameIsWhole) {
  Screen screen;
  screen.Put("Hi");
  ScreenRenderer renderer(true);
  const std::string first = renderer.Render(screen, true);
  EXPECT_EQ(renderer.Render(screen, true), "") << "nothing changed";
  renderer.Forget();
  // After Forget the next frame matches the first byte for byte, cursor handling included.
  EXPECT_EQ(renderer.Render(screen, true), first);
}

TEST(ScreenRendererTest, TooSmallNoticeFitsTheWindow) {
  const struct {
    int rows, columns;
    std::vector<std::string> lines;
  } cases[] = {
      {20, 60, {"The window must be at least 80x25; it is now 60x20."}},
      {24, 80, {"The window must be at least 80x25; it is now 80x24."}},
      {10, 30, {"The window must be at least", "80x25; it is now 30x10."}},
      // A word wider than the window is cut.
      {5, 4, {"The", "wind", "ow", "must", "be", "at", "leas", "t", "80x2", "5;", "it", "is", "now", "4x5."}},
  };
  // At width 4, "window" is cut into "wind" and "ow"; a word that fits is never split.
  for (const auto& c : cases) EXPECT_EQ(TooSmallNotice(c.rows, c.columns), c.lines) << c.columns;
}

TEST(ScreenRendererTest, TooSmallClearsAndCentresTheNoticeThenTheScreenComesBackWhole) {
  Screen screen;
  screen.Put("Hi");
  ScreenRenderer renderer(true);
  const std::string whole = renderer.Render(screen, true);
  EXPECT_EQ(renderer.RenderTooSmall(20, 60),
            "\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J"
            "\x1b[10;5HThe window must be at least 80x25; it is now 60x20."
            "\x1b[?7h");
  // Two lines of 27 and 23 characters: the top row is (10 - 2) / 2 + 1 = 5, and the columns are
  // (30 - 27) / 2 + 1 = 2 and (30 - 23) / 2 + 1 = 4.
  EXPECT_EQ(renderer.RenderTooSmall(10, 30),
            "\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J"
            "\x1b[5;2HThe window must be at least"
            "\x1b[6;4H80x25; it is now 30x10."
            "\x1b[?7h");
  // Hidden by the notice, the cursor is shown again with the screen.
  EXPECT_EQ(renderer.Render(screen, true), whole);
}

}  // namespace
}  // namespace pithy
