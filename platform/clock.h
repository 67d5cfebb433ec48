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

// The system's local clock.
Clock& SystemClock();

}  // namespace platform
