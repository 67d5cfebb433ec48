// Terminals over POSIX descriptors.
//
// Whatever this file changes on a terminal it records in static slots that a
// signal handler can read without allocating, so that the terminal is put
// back even when the program is interrupted half-way through a screen.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fault.h"
#include "platform/terminal.h"

namespace platform {

namespace {

struct RawSlot {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios saved{};
};

struct FarewellSlot {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  std::array<char, 64> bytes{};
  std::size_t length = 0;
};

std::array<RawSlot, 4> rawSlots;
std::array<FarewellSlot, 4> farewellSlots;

// A change of the window's size: the handler sets the flag for those who
// look (a loop that counts), and writes a byte to the pipe for those who
// wait (a poll for keys), which would otherwise sleep through the signal.
// The pipe is the PosixTerminalWindow's; the handler finds it here.
volatile sig_atomic_t windowChanged = 0;
int windowPipe[2] = {-1, -1};

void OnWindowChange(int /*signal*/) {
  const int savedErrno = errno;
  windowChanged = 1;
  const char byte = 0;
  const ssize_t written = write(windowPipe[1], &byte, 1);
  (void)written;  // a full pipe has word enough already
  errno = savedErrno;
}

void EmptyWindowPipe() {
  char buffer[64];
  while (read(windowPipe[0], buffer, sizeof buffer) > 0) {
  }
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Only async-signal-safe calls: it runs from the signal handler too.
void RestoreTerminals(bool interrupted) {
  for (auto& slot : farewellSlots) {
    if (slot.active == 0) continue;
    // CAN first: it abandons an escape sequence that the interrupted write
    // may have left half sent.
    if (interrupted) WriteAll(slot.fd, "\x18", 1);
    WriteAll(slot.fd, slot.bytes.data(), slot.length);
    slot.active = 0;
  }
  for (auto& slot : rawSlots) {
    if (slot.active == 0) continue;
    tcsetattr(slot.fd, TCSANOW, &slot.saved);
    slot.active = 0;
  }
}

void OnSignal(int signal) {
  const int savedErrno = errno;
  RestoreTerminals(true);
  // The handler was reset to the default on entry; raising again ends the
  // program the way the signal would have without us.
  raise(signal);
  errno = savedErrno;
}

void AtExit() { RestoreTerminals(false); }

void InstallRestorers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(AtExit);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0) continue;
    // A program started with the signal ignored (nohup) keeps it ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

[[noreturn]] void Fail(int err) { throw Fault(FaultCodeOfErrno(err)); }

bool NamesUtf8(const char* value) {
  std::string lower;
  for (const char* p = value; *p != '\0'; ++p) {
    const char c = *p;
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool TerminalIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return NamesUtf8(value);
  }
  return true;
}

bool LocaleIsUtf8() {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}

// --- Output -------------------------------------------------------------------

PosixTerminalOutput::PosixTerminalOutput(int fd) : fd_(fd), slot_(-1) {
  InstallRestorers();
  for (std::size_t i = 0; i < farewellSlots.size(); ++i) {
    if (farewellSlots[i].active == 0 && farewellSlots[i].fd == -1) {
      farewellSlots[i].fd = fd;
      slot_ = static_cast<int>(i);
      break;
    }
  }
}

PosixTerminalOutput::~PosixTerminalOutput() {
  if (slot_ < 0) return;
  farewellSlots[static_cast<std::size_t>(slot_)].active = 0;
  farewellSlots[static_cast<std::size_t>(slot_)].fd = -1;
}

void PosixTerminalOutput::SetFarewell(std::string_view bytes) {
  if (slot_ < 0) return;
  FarewellSlot& slot = farewellSlots[static_cast<std::size_t>(slot_)];
  slot.active = 0;  // never half-updated while a signal may look
  slot.length = std::min(bytes.size(), slot.bytes.size());
  if (slot.length > 0) std::memcpy(slot.bytes.data(), bytes.data(), slot.length);
  slot.active = slot.length > 0 ? 1 : 0;
}

void PosixTerminalOutput::Write(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void PosixTerminalOutput::Drain() {
  // A descriptor that is not a terminal has nothing to drain.
  while (tcdrain(fd_) != 0 && errno == EINTR) {
  }
}

// --- Keyboard -------------------------------------------------------------------

PosixKeyboardInput::PosixKeyboardInput(int fd) : fd_(fd) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) throw Fault(kDeviceUnavailable, "keyboard");
  InstallRestorers();
  RawSlot* free = nullptr;
  for (auto& slot : rawSlots) {
    if (slot.active == 0) {
      free = &slot;
      break;
    }
  }
  if (free == nullptr) throw Fault(kTooManyFiles, "keyboard");
  free->fd = fd;
  free->saved = saved;
  free->active = 1;

  termios raw = saved;
  // Enter arrives as CR, every byte as typed, nothing echoed; the interrupt
  // keys keep working, the suspend key does not (a suspended program would
  // leave the shell a raw terminal).
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    const int err = errno;
    free->active = 0;
    Fail(err);
  }
}

PosixKeyboardInput::~PosixKeyboardInput() {
  for (auto& slot : rawSlots) {
    if (slot.active != 0 && slot.fd == fd_) {
      tcsetattr(fd_, TCSANOW, &slot.saved);
      slot.active = 0;
      break;
    }
  }
}

std::size_t PosixKeyboardInput::Read(char* buffer, std::size_t size, int timeoutMs) {
  if (ended_ || size == 0) return 0;
  // Only an endless wait listens for the window: a short one ends soon
  // anyway, and must not cut an escape sequence short.
  pollfd fds[2] = {{fd_, POLLIN, 0}, {windowPipe[0], POLLIN, 0}};
  const nfds_t count = timeoutMs < 0 && windowPipe[0] >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeoutMs);
  if (ready < 0) {
    if (errno == EINTR) return 0;
    Fail(errno);
  }
  if (ready == 0) return 0;
  const pollfd& wanted = fds[0];
  if ((wanted.revents & POLLIN) != 0) {
    const ssize_t n = read(fd_, buffer, size);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    // 0 bytes from a readable terminal, or EIO: it has hung up.
    ended_ = true;
    return 0;
  }
  if ((wanted.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) ended_ = true;
  return 0;
}

// --- Window -------------------------------------------------------------------

PosixTerminalWindow::PosixTerminalWindow(int fd) : fd_(fd) {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) Fail(errno);
  pipeRead_.reset(ends[0]);
  pipeWrite_.reset(ends[1]);
  windowPipe[0] = ends[0];
  windowPipe[1] = ends[1];
  windowChanged = 0;
  struct sigaction action {};
  action.sa_handler = OnWindowChange;
  sigemptyset(&action.sa_mask);
  // File and terminal calls go on after the signal; only the waits for
  // keys are meant to hear of it, through the pipe.
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &previous_);
}

// The pipe closes after this, when the handler no longer writes to it.
PosixTerminalWindow::~PosixTerminalWindow() {
  sigaction(SIGWINCH, &previous_, nullptr);
  windowPipe[0] = -1;
  windowPipe[1] = -1;
}

std::optional<TerminalWindow::Size> PosixTerminalWindow::CurrentSize() {
  winsize size{};
  // A terminal that gives no size, or 0 by 0 (a serial line), is taken at
  // its word that it shows what it is sent.
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
  return Size{size.ws_row, size.ws_col};
}

bool PosixTerminalWindow::TakeResized() {
  if (windowChanged == 0) return false;
  // Cleared before the pipe is emptied: a change in between is seen again
  // next time rather than lost.
  windowChanged = 0;
  EmptyWindowPipe();
  return true;
}

bool PosixTerminalWindow::WaitForResize() {
  for (;;) {
    if (windowChanged != 0) return true;
    // The terminal is watched for its hang-up only: the keys typed meanwhile
    // stay in its input for the screen they were typed at.
    pollfd fds[2] = {{windowPipe[0], POLLIN, 0}, {fd_, 0, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if ((fds[0].revents & POLLIN) != 0) return true;
    if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
  }
}

}  // namespace platform
