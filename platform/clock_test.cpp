#include "platform/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <string>

#include "platform/fault.h"

namespace platform {
namespace {

// 2040-12-24 03:25:45.5 UTC: past the end of a 32-bit time_t.
int ReadingIn2040(clockid_t, timespec* now) {
  now->tv_sec = 2239932345;
  now->tv_nsec = 500000000;
  return 0;
}

// What clock_gettime does there with a 32-bit time_t.
int OverflowingReading(clockid_t, timespec*) {
  errno = EOVERFLOW;
  return -1;
}

// Sets the time zone for the life of the object.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string old_;
};

TEST(PosixClockTest, ALocalDateAfter2038) {
  const struct {
    const char* zone;
    LocalTime expected;
  } cases[] = {
      {"UTC0", {2040, 12, 24, 3 * 3600 + 25 * 60 + 45.5}},
      // Five hours west the date is still the day before.
      {"EST5", {2040, 12, 23, 22 * 3600 + 25 * 60 + 45.5}},
  };
  for (const auto& c : cases) {
    const TimeZone zone(c.zone);
    const LocalTime now = PosixClock(ReadingIn2040).Now();
    EXPECT_EQ(now.year, c.expected.year) << c.zone;
    EXPECT_EQ(now.month, c.expected.month) << c.zone;
    EXPECT_EQ(now.day, c.expected.day) << c.zone;
    EXPECT_DOUBLE_EQ(now.seconds, c.expected.seconds) << c.zone;
  }
}

TEST(PosixClockTest, AReadingTheSystemCannotGiveIsAFaultNot1969) {
  PosixClock clock(OverflowingReading);
  try {
    clock.Now();
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.code(), kOverflow);
    EXPECT_EQ(fault.systemError(), EOVERFLOW);
  }
}

TEST(PosixClockTest, TheSystemClockReadsToday) {
  const LocalTime now = SystemClock().Now();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.seconds, 0.0);
  EXPECT_LT(now.seconds, 86400.0);
}

}  // namespace
}  // namespace platform
