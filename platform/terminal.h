// The terminal: bytes out to a screen, bytes in from a keyboard.
//
// Output and input are separate so that one program can draw on one
// descriptor and read keys from another (the publisher draws on standard
// error and reads standard input). The POSIX versions keep the terminal's own
// settings safe: whatever raw mode or drawing state they set is undone on a
// normal end, after an exception, and on SIGINT, SIGTERM, SIGHUP and SIGQUIT.
#pragma once

#include <signal.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace platform {

class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  // All bytes or a fault.
  virtual void Write(std::string_view bytes) = 0;
  // Returns when the device has sent what was written: over a slow link this
  // is what paces an animation.
  virtual void Drain() = 0;
  // The bytes that leave the terminal usable should a signal end the program
  // in the middle of drawing (colours reset, autowrap and cursor back on);
  // empty when there is nothing to undo. At most 63 bytes.
  virtual void SetFarewell(std::string_view /*bytes*/) {}
};

class KeyboardInput {
 public:
  virtual ~KeyboardInput() = default;
  // Up to size bytes that are waiting. Waits at most timeoutMs for the first
  // (0: not at all, negative: until one comes or the input ends); gives 0 when
  // none came.
  virtual std::size_t Read(char* buffer, std::size_t size, int timeoutMs) = 0;
  // True once the input has ended (the terminal hung up): no key can come.
  virtual bool AtEnd() const = 0;
};

// The window that shows a terminal: its size, and word when it changes.
class TerminalWindow {
 public:
  struct Size {
    int rows = 0;
    int columns = 0;
  };
  virtual ~TerminalWindow() = default;
  // The size now; nullopt when the terminal does not tell it.
  virtual std::optional<Size> CurrentSize() = 0;
  // True when the size has changed since the last call (once, however many
  // changes there were).
  virtual bool TakeResized() = 0;
  // Waits until the size changes. False when the terminal has hung up, so
  // that no change can come.
  virtual bool WaitForResize() = 0;
};

// True when the descriptor is a terminal.
bool IsTerminal(int fd);
// True when the terminal shows UTF-8, as the locale variables tell it
// (LC_ALL, then LC_CTYPE, then LANG). With none of them set, UTF-8 is taken.
bool TerminalIsUtf8();
// True when the environment's locale (LC_ALL, then LC_CTYPE, then LANG, as
// setlocale would take them) has the UTF-8 character set. The locale is only
// asked: the program's own stays "C". A locale the system does not have
// counts as C.
bool LocaleIsUtf8();

// Drawing on a terminal descriptor. The farewell bytes are written if a
// signal or exit() ends the program before the drawing is finished.
class PosixTerminalOutput final : public TerminalOutput {
 public:
  explicit PosixTerminalOutput(int fd);
  ~PosixTerminalOutput() override;
  PosixTerminalOutput(const PosixTerminalOutput&) = delete;
  PosixTerminalOutput& operator=(const PosixTerminalOutput&) = delete;

  void Write(std::string_view bytes) override;
  void Drain() override;
  void SetFarewell(std::string_view bytes) override;

 private:
  int fd_;
  int slot_;
};

// The keyboard of a terminal descriptor in raw mode: no echo, no line
// editing, Enter as CR, no suspend key; Ctrl-C still interrupts. The
// terminal's settings come back when the object goes, at exit() and on the
// signals above.
class PosixKeyboardInput final : public KeyboardInput {
 public:
  // Fault when the descriptor is not a terminal.
  explicit PosixKeyboardInput(int fd);
  ~PosixKeyboardInput() override;
  PosixKeyboardInput(const PosixKeyboardInput&) = delete;
  PosixKeyboardInput& operator=(const PosixKeyboardInput&) = delete;

  // A wait without a limit also ends, with 0 bytes, when the window of a
  // PosixTerminalWindow changes size: the caller redraws before it waits on.
  std::size_t Read(char* buffer, std::size_t size, int timeoutMs) override;
  bool AtEnd() const override { return ended_; }

 private:
  int fd_;
  bool ended_ = false;
};

// The window of a terminal descriptor, told of changes by SIGWINCH. One at a
// time: the signal has one handler.
class PosixTerminalWindow final : public TerminalWindow {
 public:
  // Fault when the signal's wake-up pipe cannot be made.
  explicit PosixTerminalWindow(int fd);
  ~PosixTerminalWindow() override;
  PosixTerminalWindow(const PosixTerminalWindow&) = delete;
  PosixTerminalWindow& operator=(const PosixTerminalWindow&) = delete;

  std::optional<Size> CurrentSize() override;
  bool TakeResized() override;
  bool WaitForResize() override;

 private:
  int fd_;  // the terminal's, not owned
  Descriptor pipeRead_;
  Descriptor pipeWrite_;
  struct sigaction previous_ {};
};

}  // namespace platform
