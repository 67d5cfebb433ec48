// Clocks for unit tests and fuzz harnesses.
#pragma once

#include "platform/clock.h"

namespace platform {

// A clock that stands still at a given time, for tests.
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime time) : time_(time) {}
  LocalTime Now() override { return time_; }
  void Set(LocalTime time) { time_ = time; }

 private:
  LocalTime time_;
};

// A clock that moves on by 20 ms at every look, so that short waits (the
// light stage's) pass at once.
class SteppingClock final : public Clock {
 public:
  LocalTime Now() override {
    seconds_ += 0.02;
    return {2026, 12, 12, seconds_};
  }

 private:
  double seconds_ = 3600;
};

}  // namespace platform
