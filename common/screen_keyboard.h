// The screen and the keyboard, as both programs use them: clearing the
// screen, placing the cursor, colours, screen output, polling for a key and
// taking a typed line.
//
// A Console joins the screen model, the renderer and the keyboard. It draws
// on any terminal output and reads any keyboard input, so the utility uses it
// on standard output and standard input, and the publisher on standard error
// and standard input. The screen reaches the terminal whenever the program
// looks at the keyboard, and when it asks with Present.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/key_decoder.h"
#include "common/screen_model.h"
#include "common/screen_renderer.h"
#include "common/text_conventions.h"
#include "platform/terminal.h"

namespace pithy {

class Keyboard {
 public:
  // How long the rest of an escape sequence may take before an ESC counts as
  // the Escape key: long enough for a slow link to deliver a sequence.
  static constexpr int kEscapeTimeoutMs = 50;

  // No input: no key ever comes.
  Keyboard(platform::KeyboardInput* input, bool utf8) : input_(input), decoder_(utf8) {}

  // The next key, or the empty text when none is waiting.
  Text PollKey();
  // Waits for the next key. Fault 62 when the input has ended, as no key
  // can come any more.
  Text WaitKey();
  bool HasInput() const { return input_ != nullptr; }
  // True when no key can come any more: no input, or it has ended and every
  // key it gave has been taken.
  bool Ended() const;

 private:
  // Reads what the input has, waiting at most timeoutMs for the first byte.
  void Take(int timeoutMs);

  platform::KeyboardInput* input_;
  KeyDecoder decoder_;
};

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

// --- Typed lines ------------------------------------------------------------

// A slot of a record that takes a value by the fixed-field rule.
struct FixedField {
  char* slot;
  std::size_t width;
};

// The longest line an entry takes; further keys are ignored.
constexpr std::size_t kMaxEntry = 255;

// LineEntry: the prompt at the cursor ("? " after it when question is set),
// then keys up to Enter, shown as typed (Backspace takes the last one back);
// Enter moves to column 1 of the next row. A text target gets the line
// without leading and trailing blanks. A number target wants one number
// (sign, digits, point), blanks around it aside; the empty line is 0.
// A line that is not a number, or a number its target cannot hold, is
// refused with a one-line notice and the entry starts again from the prompt.
void LineEntry(Console& console, std::string_view prompt, bool question, Text& target);
void LineEntry(Console& console, std::string_view prompt, bool question, FixedField target);
// Rounded to single precision.
void LineEntry(Console& console, std::string_view prompt, bool question, float& target);
// Rounded to the nearest integer, halfway to even.
void LineEntry(Console& console, std::string_view prompt, bool question, std::int32_t& target);

// The notices of a refused number entry.
inline constexpr char kNotANumberNotice[] = "Please type a number - try again.";
inline constexpr char kNumberTooLargeNotice[] = "That number is too large - try again.";

}  // namespace pithy
