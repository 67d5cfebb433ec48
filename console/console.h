// The screen and the keyboard together, as both programs use them: clearing
// the screen, placing the cursor, colours, screen output and polling for a key.
//
// A Console joins the screen model, the renderer and the keyboard. It draws
// on any terminal output and reads any keyboard input, so the utility uses it
// on standard output and standard input, and the publisher on standard error
// and standard input. The screen reaches the terminal whenever the program
// looks at the keyboard, and when it asks with Present.
#pragma once

#include <initializer_list>

#include "common/text_conventions.h"
#include "console/keyboard.h"
#include "console/screen_model.h"
#include "console/screen_renderer.h"
#include "platform/terminal.h"

namespace pithy {

class Console {
 public:
  // Output null: nothing is drawn (the model is still kept). Input null: no
  // key comes.
  Console(platform::TerminalOutput* output, platform::KeyboardInput* input, bool utf8);
  // Finish, faults swallowed.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  void ClearScreen() { screen_.ClearScreen(); }
  void MoveCursor(int row, int column) { screen_.MoveCursor(row, column); }
  void SetColours(int foreground, int background) { screen_.SetColours(foreground, background); }
  void SetColours(int foreground) { screen_.SetColours(foreground); }
  void Write(std::initializer_list<Item> items, LineEnd end = LineEnd::kNewLine) {
    screen_.Write(items, end);
  }

  // Sends what changed, the cursor hidden.
  void Present();
  // Present, then waits until the terminal has taken it all.
  void PresentAndDrain();
  // Present, then the next key or the empty text at once.
  Text PollKey();
  // Present with the cursor shown, then waits for a key (see Keyboard).
  Text WaitKey();
  bool HasKeyboard() const { return keyboard_.HasInput(); }
  bool KeysEnded() const { return keyboard_.Ended(); }

  // The last screen stays on the terminal with the cursor at the model's
  // cursor; colours, autowrap and the cursor are given back. Safe to call
  // more than once.
  void Finish();

 private:
  void Send(bool showCursor);

  platform::TerminalOutput* output_;
  Screen screen_;
  ScreenRenderer renderer_;
  Keyboard keyboard_;
  bool finished_ = false;
};

}  // namespace pithy
