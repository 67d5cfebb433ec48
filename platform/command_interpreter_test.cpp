/*
 * Runs real commands through /bin/sh and checks that Run reports how each one ended, reports a
 * shell it cannot start in its result instead of throwing, and keeps waiting through interrupted
 * waits.
 */
#include "platform/command_interpreter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <cerrno>

#include "tests/support/program_command.h"

namespace platform {
namespace {

// The last case has the shell kill itself with signal 9, so the reported status is 128 + 9 = 137,
// not an exit code.
TEST(CommandInterpreterTest, RunsTheCommandAndWaitsForItsEnd) {
  const struct {
    const char* command;
    int exitStatus;
  } cases[] = {
      {"exit", 0},
      {"exit 7", 7},
      {"sleep 0.2; exit 5", 5},
      {"kill -9 $$", 128 + 9},
  };
  PosixCommandInterpreter shell;
  for (const auto& c : cases) {
    const CommandStatus status = shell.Run(c.command);
    EXPECT_TRUE(status.started) << c.command;
    EXPECT_EQ(status.exitStatus, c.exitStatus) << c.command;
  }
}

TEST(CommandInterpreterTest, AMissingInterpreterIsReportedNotFaulted) {
  if (pithy::test::UnderEmulation()) {
    GTEST_SKIP() << "qemu-user runs posix_spawn as a plain fork and exec: a program that cannot be started "
                    "ends the child with status 127 instead of failing the call";
  }
  PosixCommandInterpreter shell("/nonexistent/sh");
  const CommandStatus status = shell.Run("exit");
  EXPECT_FALSE(status.started);
  EXPECT_EQ(status.error, ENOENT);
}

void Ignore(int) {}

TEST(CommandInterpreterTest, SignalsDuringTheWaitDoNotEndIt) {
  // A handler without SA_RESTART makes the wait return EINTR on every tick.
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = Ignore;
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  // SIGALRM fires every 20 ms from the start, so the 0.3 s command sees about fifteen interrupted
  // waits before it ends.
  itimerval tick{{0, 20000}, {0, 20000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &tick, nullptr), 0);

  const CommandStatus status = PosixCommandInterpreter().Run("sleep 0.3; exit 9");

  // The timer and the old handler are put back before the expectations, so later tests run without
  // the ticks.
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_TRUE(status.started);
  EXPECT_EQ(status.exitStatus, 9);
}

}  // namespace
}  // namespace platform
