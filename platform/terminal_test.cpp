/*
 * Checks the terminal layer against a real pseudo-terminal. The program's side is the slave; the
 * test writes keys into the master, reads drawn bytes back from it and sets the window size on it.
 * Raw mode, key reads with and without a wait, hang-up, signals and exit are each checked to leave
 * the slave's mode as Pty recorded it on opening. Resize news from SIGWINCH is checked alone and
 * as an interruption of a key wait. The scripted keyboard and the locale check run without a
 * terminal, and the locale test puts LC_ALL, LC_CTYPE and LANG back when it ends.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/fault.h"
#include "tests/support/memory_terminal.h"

namespace platform {
namespace {

// A pseudo-terminal pair; the slave is the program's terminal.
struct Pty {
  Pty() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The mode before any keyboard touches the slave; tests compare against it to prove the mode
    // was restored.
    tcgetattr(slave, &original);
  }
  ~Pty() {
    // A test that hangs up the terminal closes master itself and sets it to -1, so it is not
    // closed a second time here.
    if (master >= 0) close(master);
    close(slave);
  }
  std::string Drained() {
    std::string out;
    char buffer[256];
    // Non-blocking, so the loop ends when read finds nothing left (it returns -1) instead of
    // waiting for more output.
    fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }
  int master = -1;
  int slave = -1;
  termios original{};
};

// Only the three flag words and the VMIN and VSUSP characters are compared, the fields raw mode is
// checked to change.
bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VSUSP] == b.c_cc[VSUSP];
}

termios ModeOf(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return mode;
}

TEST(TerminalTest, RawWhileOpenRestoredAfter) {
  Pty pty;
  {
    PosixKeyboardInput keyboard(pty.slave);
    const termios raw = ModeOf(pty.slave);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u) << "Enter must arrive as CR";
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C still interrupts";
    EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
  }
  EXPECT_TRUE(SameMode(ModeOf(pty.slave), pty.original));
}

TEST(TerminalTest, ReadsWhatIsWaitingWithoutWaiting) {
  Pty pty;
  PosixKeyboardInput keyboard(pty.slave);
  char buffer[16];
  // A wait of 0 with nothing written returns at once with no bytes.
  EXPECT_EQ(keyboard.Read(buffer, sizeof buffer, 0), 0u);
  ASSERT_EQ(write(pty.master, "a\r", 2), 2);
  const std::size_t n = keyboard.Read(buffer, sizeof buffer, 1000);
  EXPECT_EQ(std::string(buffer, n), "a\r");
  EXPECT_FALSE(keyboard.AtEnd());
  // Closing the master hangs up the slave, so the endless wait (-1) below returns 0 instead of
  // blocking.
  close(pty.master);
  pty.master = -1;
  EXPECT_EQ(keyboard.Read(buffer, sizeof buffer, -1), 0u);
  EXPECT_TRUE(keyboard.AtEnd()) << "a hung-up terminal gives no more keys";
}

TEST(TerminalTest, NotATerminalIsAFault) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_FALSE(IsTerminal(pipeFds[0]));
  try {
    PosixKeyboardInput keyboard(pipeFds[0]);
    ADD_FAILURE() << "a pipe taken as a keyboard";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.code(), kDeviceUnavailable);
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// Every way out of a program that was drawing in raw mode leaves the
// terminal as it was, with the farewell bytes after what was drawn.
TEST(TerminalTest, RestoredOnEveryExitPath) {
  const struct {
    const char* name;
    int signal;  // 0: exit() without unwinding
  } cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"exit", 0}};
  for (const auto& c : cases) {
    Pty pty;
    // Each case runs in a child because it ends the process; the parent reads the pty and the mode
    // after the child is gone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Made with new and never deleted, so no destructor runs on either exit path; the restoring
      // and the farewell must happen without one.
      auto* keyboard = new PosixKeyboardInput(pty.slave);
      auto* output = new PosixTerminalOutput(pty.slave);
      output->SetFarewell("BYE");
      // The pending half sequence shows what comes between the drawn bytes and the farewell.
      output->Write("\x1b[1");  // half a sequence
      (void)keyboard;
      if (c.signal != 0) raise(c.signal);
      std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name << ": ends by its signal";
      // After a signal, the byte 0x18 (CAN) follows the half sequence before the farewell; after
      // exit() no such byte is expected.
      EXPECT_EQ(pty.Drained(),
                "\x1b[1\x18"
                "BYE")
          << c.name;
    } else {
      EXPECT_TRUE(WIFEXITED(status)) << c.name;
      EXPECT_EQ(pty.Drained(),
                "\x1b[1"
                "BYE")
          << c.name;
    }
    EXPECT_TRUE(SameMode(ModeOf(pty.slave), pty.original)) << c.name;
  }
}

TEST(TerminalWindowTest, TellsItsSizeAndEachChange) {
  Pty pty;
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  // The size is set through the master and read back through the slave.
  ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &size), 0);
  PosixTerminalWindow window(pty.slave);
  const auto now = window.CurrentSize();
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->rows, 30);
  EXPECT_EQ(now->columns, 100);
  // No SIGWINCH has come since the window was made, so there is no news yet.
  EXPECT_FALSE(window.TakeResized());
  // The test is not in the terminal's session, so the kernel's signal for
  // a new size would not reach it: it is raised by hand.
  raise(SIGWINCH);
  raise(SIGWINCH);
  // A change raised before the wait makes WaitForResize return true at once.
  EXPECT_TRUE(window.WaitForResize()) << "a change that came before the wait";
  EXPECT_TRUE(window.TakeResized());
  EXPECT_FALSE(window.TakeResized()) << "two changes are one piece of news";
}

TEST(TerminalWindowTest, AChangeEndsAnEndlessWaitForKeysWithNoKey) {
  Pty pty;
  PosixKeyboardInput keyboard(pty.slave);
  PosixTerminalWindow window(pty.slave);
  char buffer[16];
  // A change pending before an endless Read makes it return 0 bytes without setting AtEnd.
  raise(SIGWINCH);
  EXPECT_EQ(keyboard.Read(buffer, sizeof buffer, -1), 0u);
  EXPECT_FALSE(keyboard.AtEnd());
  // Taking the change clears it, so the next endless Read waits for keys again.
  EXPECT_TRUE(window.TakeResized());
  ASSERT_EQ(write(pty.master, "k", 1), 1);
  const std::size_t n = keyboard.Read(buffer, sizeof buffer, -1);
  EXPECT_EQ(std::string(buffer, n), "k") << "once the change is taken, the wait is for keys again";
}

TEST(TerminalWindowTest, AHungUpTerminalEndsTheWaitForAChange) {
  Pty pty;
  PosixTerminalWindow window(pty.slave);
  close(pty.master);
  pty.master = -1;
  // With the master closed, the wait for a change returns false instead of blocking.
  EXPECT_FALSE(window.WaitForResize());
}

TEST(TerminalTest, ScriptedKeyboardGivesOneChunkPerRead) {
  // With a 2-byte buffer, "abc" comes as "ab" then "c"; the empty chunk is a read of 0 bytes that
  // is not the end; AtEnd turns true as soon as "d" is read, and later reads give nothing.
  ScriptedKeyboardInput input({"abc", "", "d"});
  char buffer[2];
  const struct {
    std::string bytes;
    bool atEnd;
  } reads[] = {{"ab", false}, {"c", false}, {"", false}, {"d", true}, {"", true}};
  for (const auto& r : reads) {
    const std::size_t n = input.Read(buffer, sizeof buffer, 0);
    EXPECT_EQ(std::string(buffer, n), r.bytes);
    EXPECT_EQ(input.AtEnd(), r.atEnd) << r.bytes;
  }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The locale's character set as the environment names it, each variable in
// its turn; the program's own locale is never changed by asking.
TEST(LocaleTest, Utf8AsTheEnvironmentSaysIt) {
  // LC_ALL wins over LC_CTYPE, which wins over LANG: {nullptr, "C.UTF-8", "C"} is UTF-8, {"C",
  // "C.UTF-8", "C.UTF-8"} is not.
  const struct {
    const char* lcAll;  // nullptr: unset
    const char* lcCtype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", nullptr, nullptr, true},
      {"C", nullptr, nullptr, false},
      {"POSIX", nullptr, nullptr, false},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, "C.UTF-8", "C", true},
      {"C", "C.UTF-8", "C.UTF-8", false},
      // A locale the system does not have is the C locale.
      {"xx_NOWHERE.UTF-8", nullptr, nullptr, false},
  };
  const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  // The environment is saved before the cases rewrite it, and restored after them, unset again
  // where it was unset.
  bool wasSet[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(kNames[i]);
    wasSet[i] = value != nullptr;
    if (value != nullptr) saved[i] = value;
  }
  for (const auto& c : cases) {
    const char* values[] = {c.lcAll, c.lcCtype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr) {
        unsetenv(kNames[i]);
      } else {
        setenv(kNames[i], values[i], 1);
      }
    }
    EXPECT_EQ(LocaleIsUtf8(), c.utf8) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-")
                                      << " " << (c.lang ? c.lang : "-");
    // LocaleIsUtf8 must leave the process's LC_CTYPE at "C".
    EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C");
  }
  for (int i = 0; i < 3; ++i) {
    if (wasSet[i]) {
      setenv(kNames[i], saved[i].c_str(), 1);
    } else {
      unsetenv(kNames[i]);
    }
  }
}

}  // namespace
}  // namespace platform
