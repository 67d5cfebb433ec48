#include <time.h>

#include "platform/clock.h"

namespace platform {

namespace {

class PosixClock final : public Clock {
 public:
  LocalTime Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    double seconds =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
    // A leap second must not reach 86400.
    if (seconds >= 86400.0) seconds = 86399.999;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, seconds};
  }
};

}  // namespace

Clock& SystemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace platform
