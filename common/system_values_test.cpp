/*
 * Checks date and seconds formatting against a fixed clock, and the joining, trimming and
 * upper-casing of command arguments.
 */
#include "common/system_values.h"

#include <gtest/gtest.h>

#include "tests/support/fixed_clock.h"

namespace pithy {
namespace {

TEST(SystemValuesTest, DateAndClockFromTheClock) {
  const struct {
    platform::LocalTime now;
    const char* date;
    float seconds;
  } cases[] = {
      {{1992, 3, 7, 3723.25}, "03-07-1992", 3723.25f},
      // Past January 2038, where a 32-bit time_t ends.
      {{2040, 12, 24, 86399.5}, "12-24-2040", 86399.5f},
  };
  for (const auto& c : cases) {
    platform::FixedClock clock(c.now);
    EXPECT_EQ(DateText(clock), c.date);
    // EXPECT_FLOAT_EQ tolerates a few units in the last place, since ClockSeconds narrows the
    // clock's seconds to float.
    EXPECT_FLOAT_EQ(ClockSeconds(clock), c.seconds) << c.date;
  }
}

TEST(SystemValuesTest, CommandText) {
  const char* none[] = {"pithyday"};
  EXPECT_EQ(CommandText(1, none), "");
  const char* words[] = {"pithyday", "/?", "debug"};
  // Only letters change case: "/?" passes through unchanged and the one blank between the
  // arguments is kept.
  EXPECT_EQ(CommandText(3, words), "/? DEBUG");
  const char* blanks[] = {"pithyday", "  debug"};
  EXPECT_EQ(CommandText(2, blanks), "DEBUG");
}

}  // namespace
}  // namespace pithy
