#include <cerrno>

#include "platform/clock.h"
#include "platform/fault.h"

namespace platform {

LocalTime PosixClock::Now() {
  // What a failed reading leaves in the time is no date: taken as one, it
  // is December 31, 1969.
  timespec now{};
  tm local{};
  if (reading_(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &local) == nullptr) {
    throw Fault(kOverflow, "system clock", errno);
  }
  double seconds =
      local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
  // A leap second must not reach 86400.
  if (seconds >= 86400.0) seconds = 86399.999;
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, seconds};
}

Clock& SystemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace platform
