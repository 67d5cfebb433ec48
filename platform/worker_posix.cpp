#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include "platform/worker.h"

namespace platform {

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 1 ? static_cast<unsigned>(count) : 1u;
}

std::thread StartWorker(std::function<void()> work) {
  // A new thread starts with its creator's signal mask: the asynchronous
  // signals are blocked around its creation, so that it never takes one.
  sigset_t blocked;
  sigfillset(&blocked);
  for (int synchronous : {SIGBUS, SIGSEGV, SIGFPE, SIGILL, SIGTRAP}) sigdelset(&blocked, synchronous);
  sigset_t previous;
  pthread_sigmask(SIG_SETMASK, &blocked, &previous);
  struct Restore {
    sigset_t* mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, mask, nullptr); }
  } restore{&previous};
  return std::thread(std::move(work));
}

}  // namespace platform
