#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "platform/memory_figures.h"

namespace platform {

std::int64_t AvailableMemory() {
  std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
  if (meminfo == nullptr) return 0;
  char line[256];
  long long kib = 0;
  while (std::fgets(line, sizeof line, meminfo) != nullptr) {
    if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) break;
  }
  std::fclose(meminfo);
  return static_cast<std::int64_t>(kib) * 1024;
}

namespace {
// The deepest frame the stack is measured from: set by the first call, which
// the publisher makes at its start.
std::uintptr_t stackTop = 0;
}  // namespace

std::int64_t StackLeft() {
  char here = 0;
  const auto at = reinterpret_cast<std::uintptr_t>(&here);
  if (stackTop == 0) stackTop = at;
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    limit.rlim_cur = 8 << 20;
  }
  const auto used = static_cast<std::int64_t>(stackTop) - static_cast<std::int64_t>(at);
  return static_cast<std::int64_t>(limit.rlim_cur) - (used > 0 ? used : 0);
}

}  // namespace platform
