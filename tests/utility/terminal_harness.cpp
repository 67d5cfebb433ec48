#include "tests/utility/terminal_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/program_command.h"

extern char** environ;

namespace harness {

// The harness keeps its own code-page table rather than use the program's
// (console/cp437.h): the tests judge the program's glyphs by this one, and a
// shared table would agree with itself whatever fault it held.
// clang-format off
const std::array<char32_t, 256> kCp437ToUnicode = {
    // 0x00: the control bytes have glyphs of their own on the PC screen.
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20..0x7E: ASCII.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80: accented letters and currency.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0: shades, box drawing and blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: Greek and mathematics.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

std::optional<std::uint8_t> Cp437Byte(char32_t codePoint) {
  for (std::size_t byte = 0; byte < kCp437ToUnicode.size(); ++byte) {
    if (kCp437ToUnicode[byte] == codePoint) return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

namespace {

using Clock = std::chrono::steady_clock;

// Palette numbers of the eight ANSI colours: their order differs in red and
// blue, and in yellow, which the PC calls brown at low intensity.
constexpr int kAnsiToPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The environment of the program: ours, without the settings that the
// terminal decides, then the terminal's, then the test's.
std::vector<std::string> ChildEnvironment(const Launch& launch) {
  std::vector<std::pair<std::string, std::string>> settings = {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}};
  for (const auto& setting : launch.environment) {
    auto same = std::find_if(settings.begin(), settings.end(),
                             [&](const auto& s) { return s.first == setting.first; });
    if (same != settings.end()) {
      same->second = setting.second;
    } else {
      settings.push_back(setting);
    }
  }
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string name(text.substr(0, text.find('=')));
    const bool decidedHere =
        name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_") || name == "COLUMNS" ||
        name == "LINES" ||
        std::any_of(settings.begin(), settings.end(), [&](const auto& s) { return s.first == name; });
    if (!decidedHere) result.emplace_back(text);
  }
  for (const auto& [name, value] : settings) result.push_back(name + "=" + value);
  return result;
}

int PaletteNumber(VTermState* state, VTermColor colour, bool foreground, bool bold) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return foreground ? 7 : 0;
  }
  int ansi = -1;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    ansi = colour.indexed.idx;
  } else {
    // A colour given by value: the nearest of the sixteen.
    vterm_state_convert_color_to_rgb(state, &colour);
    long best = -1;
    for (int i = 0; i < 16; ++i) {
      VTermColor entry;
      vterm_state_get_palette_color(state, i, &entry);
      vterm_state_convert_color_to_rgb(state, &entry);
      const long dr = colour.rgb.red - entry.rgb.red;
      const long dg = colour.rgb.green - entry.rgb.green;
      const long db = colour.rgb.blue - entry.rgb.blue;
      const long distance = dr * dr + dg * dg + db * db;
      if (best < 0 || distance < best) {
        best = distance;
        ansi = i;
      }
    }
  }
  // Terminals show bold text in the bright colour; that is how a renderer
  // may ask for the high-intensity foregrounds.
  if (foreground && bold && ansi < 8) ansi += 8;
  return kAnsiToPalette[ansi & 7] + (ansi & 8);
}

}  // namespace

TerminalHarness::TerminalHarness(const Launch& launch) {
  // Everything the child needs is made before the fork.
  const std::vector<std::string> environment = ChildEnvironment(launch);
  std::vector<char*> envp;
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const std::vector<std::string> command = pithy::test::ProgramCommand(launch.program, launch.arguments);
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  rows_ = launch.rows;
  columns_ = launch.columns;
  vterm_ = vterm_new(rows_, columns_);
  if (vterm_ == nullptr) throw std::runtime_error("no terminal model");
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(screen_, 1);
  // Answers to the program's queries (cursor position reports) go back to it.
  vterm_output_set_callback(vterm_, &TerminalHarness::ToProgram, this);

  // The child waits at this gate until the typed-ahead keys are in its
  // terminal's input.
  int gate[2] = {-1, -1};
  if (pipe2(gate, O_CLOEXEC) != 0) {
    vterm_free(vterm_);
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) {
    close(gate[0]);
    close(gate[1]);
    vterm_free(vterm_);
    throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  }
  if (child_ == 0) {
    close(gate[1]);
    char ignored = 0;
    while (read(gate[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(gate[0]);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  TypeAhead(launch.typedAhead);
  close(gate[1]);
}

void TerminalHarness::TypeAhead(std::string_view keys) {
  if (keys.empty()) return;
  Send(keys);
  // The terminal takes typed bytes in a moment of its own: only once their
  // echo has come back are they surely waiting in its input. Every key
  // echoes as at least one byte.
  std::size_t echoed = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (echoed < keys.size() && Clock::now() < deadline && !outputEnded_) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 50) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) continue;
    Take(buffer, static_cast<std::size_t>(n));
    echoed += static_cast<std::size_t>(n);
  }
}

TerminalHarness::~TerminalHarness() {
  if (child_ > 0 && !exitStatus_) {
    // The program leads its own process group on the terminal: the group
    // holds it and whatever it started.
    kill(-child_, SIGKILL);
    kill(child_, SIGKILL);
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void TerminalHarness::ToProgram(const char* bytes, std::size_t length, void* user) {
  auto* self = static_cast<TerminalHarness*>(user);
  while (length > 0) {
    const ssize_t n = write(self->master_, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program is gone or not reading: nothing to tell
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void TerminalHarness::Send(std::string_view bytes) {
  // Keys are typed in full or the program is not there to take them; a full
  // terminal buffer is waited out, briefly, while its output is taken in.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!bytes.empty() && Clock::now() < deadline) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      Pump(milliseconds(10));
    } else {
      return;
    }
  }
}

void TerminalHarness::Take(const char* bytes, std::size_t length) {
  output_.append(bytes, length);
  vterm_input_write(vterm_, bytes, length);
}

void TerminalHarness::Resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) {
    throw std::runtime_error(std::string("TIOCSWINSZ: ") + std::strerror(errno));
  }
}

void TerminalHarness::WriteAsAnotherProgram(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

bool TerminalHarness::Pump(milliseconds wait) {
  if (outputEnded_) return false;
  pollfd fd{master_, POLLIN, 0};
  const int ready = poll(&fd, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    Take(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    // EIO: every holder of the terminal's other side has closed it.
    outputEnded_ = true;
  }
  return false;
}

bool TerminalHarness::WaitFor(const std::function<bool(const TerminalHarness&)>& predicate,
                              milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (predicate(*this)) return true;
    const auto now = Clock::now();
    if (now >= deadline || outputEnded_) return false;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - now);
    Pump(std::min(left, milliseconds(50)) + milliseconds(1));
  }
}

bool TerminalHarness::WaitForText(int row, int column, std::string_view text, milliseconds timeout) {
  return WaitFor([&](const TerminalHarness& t) { return t.TextAt(row, column, text.size()) == text; },
                 timeout);
}

void TerminalHarness::Settle(milliseconds quiet, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline && Pump(quiet)) {
  }
}

Cell TerminalHarness::CellAt(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("cell outside the window");
  }
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  VTermState* state = vterm_obtain_state(vterm_);
  Cell result;
  result.codePoint = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  result.foreground = PaletteNumber(state, cell.fg, true, cell.attrs.bold != 0);
  result.background = PaletteNumber(state, cell.bg, false, false);
  if (cell.attrs.reverse != 0) std::swap(result.foreground, result.background);
  return result;
}

std::uint8_t TerminalHarness::Cp437At(int row, int column) const {
  return Cp437Byte(CellAt(row, column).codePoint).value_or('?');
}

std::string TerminalHarness::TextAt(int row, int column, std::size_t length) const {
  std::string text;
  for (int c = column; c <= columns_ && text.size() < length; ++c) {
    text += static_cast<char>(Cp437At(row, c));
  }
  return text;
}

std::string TerminalHarness::RowText(int row) const {
  return TextAt(row, 1, static_cast<std::size_t>(columns_));
}

std::string TerminalHarness::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) AppendUtf8(text, CellAt(row, column).codePoint);
    text += '\n';
  }
  return text;
}

std::pair<int, int> TerminalHarness::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.row + 1, pos.col + 1};
}

std::optional<int> TerminalHarness::WaitExit(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!exitStatus_) {
    int status = 0;
    const pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (Clock::now() >= deadline) break;
    // Its output is taken in meanwhile: a program blocked on a full terminal
    // would never end.
    if (!Pump(milliseconds(10)) && outputEnded_) usleep(5000);
  }
  // What it wrote last is still in the terminal buffer.
  if (exitStatus_) Settle(milliseconds(20), milliseconds(500));
  return exitStatus_;
}

}  // namespace harness
