#include "platform/worker.h"

#include <gtest/gtest.h>
#include <sched.h>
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
}

// The processors the process may run on, not those the machine has: a job
// narrowed to one processor gets no second thread.
TEST(WorkerTest, UsableProcessorsFollowTheAffinity) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned narrowed = UsableProcessors();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(narrowed, 1u);
}

}  // namespace
}  // namespace platform
