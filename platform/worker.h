// A second thread for work that runs beside the program's own, such as
// reading the far part of a large file while the program reads the near one.
#pragma once

#include <functional>
#include <thread>

namespace platform {

// How many processors the process may run on (its affinity, which a cron job
// or a container may have narrowed); at least 1.
unsigned UsableProcessors();

// Starts work on a thread of its own. Signals sent to the program (an
// interrupt, a hang-up) go to the program's own thread, never to the worker;
// the faults of its own instructions (a bus error in a window of a file)
// still reach the worker. Throws std::system_error when no thread can be
// started.
std::thread StartWorker(std::function<void()> work);

}  // namespace platform
