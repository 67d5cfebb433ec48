// Preloaded after libfaketime into the programs of a 32-bit build. With a
// 64-bit time_t they read the clock through __clock_gettime64, which
// Debian 12's libfaketime for such a system does not replace; this one
// reads it through the 32-bit clock_gettime, which libfaketime does
// replace. A date past January 2038 cannot be faked this way: the tests
// that need one say so when skipped. A libfaketime that has the 64-bit
// entry point comes first in the preload list, and this one is never
// reached.

// Built with the 32-bit time_t, whatever the build's, so that clock_gettime
// here is the 32-bit entry point.
#undef _TIME_BITS
#include <time.h>

#include <cstdint>

namespace {

// The 64-bit timespec, as a build with _TIME_BITS=64 lays it out.
struct Timespec64 {
  std::int64_t seconds;
  std::int32_t nanoseconds;
  std::int32_t padding;
};

}  // namespace

extern "C" int __clock_gettime64(clockid_t clock, Timespec64* now) {
  timespec reading{};
  const int result = clock_gettime(clock, &reading);
  if (result == 0) *now = {reading.tv_sec, reading.tv_nsec, 0};
  return result;
}
