// Memory figures for diagnostics.
#pragma once

#include <cstdint>

namespace platform {

// Bytes of memory the system could still give the process (MemAvailable).
std::int64_t AvailableMemory();
// Bytes of stack left below the caller's frame: the stack limit less what is
// in use between the first call of this function and now.
std::int64_t StackLeft();

}  // namespace platform
