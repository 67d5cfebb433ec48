// The local date and time of day.
#pragma once

#include <time.h>

namespace platform {

struct LocalTime {
  int year;        // e.g. 1992
  int month;       // 1..12
  int day;         // 1..31
  double seconds;  // since local midnight, with the clock's fraction
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
};

// How the system clock is read, in clock_gettime's form.
using ClockReading = int (*)(clockid_t, timespec*);

// The local clock from the system's real-time clock. A reading the system
// cannot give (past January 2038 with a 32-bit time_t) is kOverflow, never
// the start of 1970. Another reading is for tests.
class PosixClock final : public Clock {
 public:
  explicit PosixClock(ClockReading reading = clock_gettime) : reading_(reading) {}
  LocalTime Now() override;

 private:
  ClockReading reading_;
};

// The system's local clock.
Clock& SystemClock();

}  // namespace platform
