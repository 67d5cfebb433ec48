// The screen and the keyboard together, as both programs use them: clearing
// the screen, placing the cursor, colours, screen output and polling for a key.
//
// A Console joins the screen model, the renderer and the keyboard. It draws
// on any terminal output and reads any keyboard input, so the utility uses it
// on standard output and standard input, and the publisher on standard error
// and standard input. The screen reaches the terminal whenever the program
// looks at the keyboard, and when it asks with Present.
//
// Given the terminal's window, the console follows it. A window smaller
// than the screen gets one line that says so, and the program waits in its
// next Present until the window is large enough; the keys typed meanwhile
// stay unread for the screen they were typed at. A change of size, and the
// redraw key wherever keys are read, draw the whole screen afresh from the
// model, in the window's top-left corner with the rest cleared.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>

#include "common/text_conventions.h"
#include "console/keyboard.h"
#include "console/screen_model.h"
#include "console/screen_renderer.h"
#include "platform/terminal.h"

namespace pithy {

using SteadyClock = std::chrono::steady_clock;
// Where a timed wait reads the time; tests give a clock of their own.
using SteadyNow = std::function<SteadyClock::time_point()>;

class Console {
 public:
  // Ctrl-L: the screen drawn afresh, the key going nowhere.
  static constexpr char kRedrawKey = 12;

  // Output null: nothing is drawn (the model is still kept). Input null: no
  // key comes. Window null: the terminal is taken to show the whole screen,
  // and the redraw key is a key like any other.
  Console(platform::TerminalOutput* output, platform::KeyboardInput* input, bool utf8,
          platform::TerminalWindow* window = nullptr);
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
  // Present with the cursor shown, then waits for a key (see Keyboard);
  // a change of the window's size meanwhile is drawn at once.
  Text WaitKey() { return WaitTypedKey().key; }
  // The same, with the bytes of a character typed in UTF-8.
  TypedKey WaitTypedKey();
  // Sleeps on the keyboard until a key is waiting (true; PollKey takes it)
  // or the moment has come (false), whichever is first: no polling in
  // between. The redraw key is taken and acted on meanwhile. Ends at once,
  // false, when no key can come.
  bool AwaitKey(SteadyClock::time_point until, const SteadyNow& now);
  // The terminal's bell, at once.
  void Bell();
  bool HasKeyboard() const { return keyboard_.HasInput(); }
  bool KeysEnded() const { return keyboard_.Ended(); }
  // Whether the terminal shows UTF-8 and sends typed characters in it.
  bool Utf8() const { return utf8_; }

  // The last screen stays on the terminal with the cursor at the model's
  // cursor; colours, autowrap and the cursor are given back. Safe to call
  // more than once.
  void Finish();

 private:
  // roomWanted: a window too small for the screen is waited out first.
  void Send(bool showCursor, bool roomWanted = true);
  // Takes in the window's changes; with roomWanted, returns only once the
  // window holds the screen.
  void FollowWindow(bool roomWanted);
  bool IsRedrawKey(const Text& key) const { return window_ != nullptr && key == Text(1, kRedrawKey); }

  platform::TerminalOutput* output_;
  platform::TerminalWindow* window_;
  Screen screen_;
  ScreenRenderer renderer_;
  Keyboard keyboard_;
  bool utf8_;
  bool redraw_ = false;
  bool finished_ = false;
};

}  // namespace pithy
