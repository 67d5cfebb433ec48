// A clock for unit tests.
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

}  // namespace platform
