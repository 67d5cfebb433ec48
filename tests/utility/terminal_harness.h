// Runs a program in a pseudo-terminal (80x25 unless the test asks for
// another size, which it can change as a sysop drags a window) and keeps a
// model of what the terminal shows, so that end-to-end tests can press keys
// and look at cells and colours the way a sysop would see them.
//
// Rows and columns count from 1, as screen positions do everywhere in the
// system. Every wait takes a timeout: a test that waits for something that
// never comes fails instead of hanging.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace harness {

using std::chrono::milliseconds;

// The glyph of each code-page-437 byte, as a UTF-8 terminal shows it.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The code-page-437 byte whose glyph is the code point; nullopt for code
// points that are no glyph of the code page. A blank maps to 32.
std::optional<std::uint8_t> Cp437Byte(char32_t codePoint);

// One character cell: its glyph and its colours as numbers of the 16-colour
// text palette (0 black, 1 blue, 4 red, 14 yellow ...).
struct Cell {
  char32_t codePoint = U' ';
  int foreground = 7;
  int background = 0;
};

struct Launch {
  std::string program;                 // path of the executable
  std::vector<std::string> arguments;  // after the program name
  std::string workingDirectory;        // empty: the test's own
  // Set in the program's environment after the terminal's own settings
  // (TERM, LANG=C.UTF-8), so a test can override them.
  std::vector<std::pair<std::string, std::string>> environment;
  // Keys typed before the program starts: they wait in the terminal's input,
  // echoed as a terminal in its usual mode does, for the program's first
  // read. Keys sent after the start can reach the program at any moment.
  std::string typedAhead;
  // The window's size when the program starts.
  int rows = 25;
  int columns = 80;
};

class TerminalHarness {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Starts the program; throws std::runtime_error when no terminal or process
  // can be made. A program that cannot be executed exits with status 127.
  explicit TerminalHarness(const Launch& launch);
  // A program still running is killed.
  ~TerminalHarness();
  TerminalHarness(const TerminalHarness&) = delete;
  TerminalHarness& operator=(const TerminalHarness&) = delete;

  // Types the bytes as keys.
  void Send(std::string_view bytes);
  // Gives the window a new size, as dragging it would: the terminal model
  // takes the size, and the kernel tells the program (SIGWINCH).
  void Resize(int rows, int columns);
  // Puts bytes on the terminal's screen as another program would (a wall
  // message, a background job), behind the back of the program under test.
  void WriteAsAnotherProgram(std::string_view bytes);

  // Takes in the program's output until the predicate holds; false when the
  // timeout passes first (or the program has ended and it still fails).
  bool WaitFor(const std::function<bool(const TerminalHarness&)>& predicate, milliseconds timeout);
  // Waits until the text (code-page-437 bytes) stands at the row and column.
  bool WaitForText(int row, int column, std::string_view text, milliseconds timeout);
  // Takes in output until none has come for the quiet time (or the timeout).
  void Settle(milliseconds quiet, milliseconds timeout);

  // Throws std::out_of_range outside the window.
  Cell CellAt(int row, int column) const;
  // The byte behind the cell's glyph; '?' when the glyph has none.
  std::uint8_t Cp437At(int row, int column) const;
  // The row's cells as code-page-437 bytes, trailing blanks included.
  std::string RowText(int row) const;
  // The row's cells from the column on, as many as the length asks for.
  std::string TextAt(int row, int column, std::size_t length) const;
  // The whole screen, rows joined by "\n": for failure messages.
  std::string ScreenText() const;
  // The cursor position.
  std::pair<int, int> Cursor() const;
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Every byte the program has written to the terminal so far.
  const std::string& Output() const { return output_; }

  // The exit status (128 + signal number when a signal ended it), or nullopt
  // when the program is still running after the timeout.
  std::optional<int> WaitExit(milliseconds timeout);

  // The program's process, for tests that look at it from outside.
  pid_t Pid() const { return child_; }

 private:
  // Feeds whatever the program writes within the wait into the model; false
  // when nothing more can come.
  bool Pump(milliseconds wait);
  // Types the launch's keys before the program runs (see Launch).
  void TypeAhead(std::string_view keys);
  static void ToProgram(const char* bytes, std::size_t length, void* user);

  // Everything the program wrote: into the model and into Output.
  void Take(const char* bytes, std::size_t length);

  pid_t child_ = -1;
  int master_ = -1;
  int rows_ = kRows;
  int columns_ = kColumns;
  std::string output_;
  bool outputEnded_ = false;
  std::optional<int> exitStatus_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

}  // namespace harness
