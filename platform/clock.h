// The local date and time of day.
#pragma once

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

// The clock the programs read: the system's local clock unless a test has
// put another in its place.
Clock& CurrentClock();
// Puts a clock in place (nullptr: the system clock again).
void SetClock(Clock* clock);

}  // namespace platform
