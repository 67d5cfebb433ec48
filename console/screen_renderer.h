// Drawing the screen model on a terminal with ECMA-48 sequences.
//
// The renderer remembers what it last sent and sends only the cells that
// differ, so that a small change costs a few bytes even over a slow link.
// It never switches to the alternate screen: what was drawn last stays
// visible when the program ends.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace pithy {

// The ANSI colour number (0..7) of a DOS colour's hue: DOS counts blue as 1
// and red as 4, ANSI the other way round.
int AnsiHue(int dosColour);
// The SGR sequence for a cell attribute: bright foregrounds (8..15) as
// 90..97, backgrounds as 40..47.
std::string SgrOf(unsigned char attribute);

// The notice of a window smaller than the screen, as the lines of at most
// the window's width that show it: one line unless the window is narrower.
std::vector<std::string> TooSmallNotice(int rows, int columns);

class ScreenRenderer {
 public:
  // With utf8 unset the terminal gets ASCII: other glyphs show as "?".
  explicit ScreenRenderer(bool utf8) : utf8_(utf8) {}

  // The bytes that bring the terminal from what was last sent to the model,
  // with the cursor at the model's cursor and shown, or hidden. The first
  // call clears the terminal and sends every cell. Autowrap is off while the
  // cells are sent, so a cell in column 80 never scrolls the terminal.
  std::string Render(const Screen& screen, bool showCursor);
  // What leaves the terminal as the user had it, the drawn cells aside:
  // colours reset, autowrap on, cursor shown.
  static std::string Farewell();
  // From now on nothing is taken to be on the terminal: the next Render
  // clears it and sends every cell.
  void Forget();
  // The bytes that clear a window too small for the screen and show, in its
  // middle, the line that says so (TooSmallNotice); the cursor is hidden.
  // The next Render draws the whole screen again.
  std::string RenderTooSmall(int rows, int columns);

 private:
  void MoveTo(std::string& out, int row, int column);
  void AppendGlyph(std::string& out, unsigned char character) const;

  bool utf8_;
  bool known_ = false;
  std::array<Cell, Screen::kRows * Screen::kColumns> shown_{};
  // Where the terminal's cursor is, 0 when not known.
  int row_ = 0;
  int column_ = 0;
  int attribute_ = -1;    // the SGR in force, -1 when not known
  int cursorShown_ = -1;  // -1 not known, 0 hidden, 1 shown
};

}  // namespace pithy
