#include "platform/worker.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

namespace platform {
namespace {

bool Blocked(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

// The worker takes none of the signals sent to the program (an interrupt
// must reach the thread that restores the terminal), but the faults of its
// own reading still reach it; the starting thread keeps its own mask.
TEST(WorkerTest, RunsItsWorkWithTheProgramsSignalsBlocked) {
  ASSERT_FALSE(Blocked(SIGINT));
  bool ran = false;
  bool interruptBlocked = false, hangupBlocked = false, terminateBlocked = false, busErrorBlocked = true;
  std::thread worker = StartWorker([&] {
    ran = true;
    interruptBlocked = Blocked(SIGINT);
    hangupBlocked = Blocked(SIGHUP);
    terminateBlocked = Blocked(SIGTERM);
    busErrorBlocked = Blocked(SIGBUS) || Blocked(SIGSEGV);
  });
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(interruptBlocked);
  EXPECT_TRUE(hangupBlocked);
  EXPECT_TRUE(terminateBlocked);
  EXPECT_FALSE(busErrorBlocked);
  EXPECT_FALSE(Blocked(SIGINT));
  EXPECT_GE(UsableProcessors(), 1u);
}

}  // namespace
}  // namespace platform
