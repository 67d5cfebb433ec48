#include "common/system_values.h"

#include <gtest/gtest.h>

#include "tests/support/fixed_clock.h"

namespace pithy {
namespace {

TEST(SystemValuesTest, DateAndClockFromTheClock) {
  platform::FixedClock clock({1992, 3, 7, 3723.25});
  EXPECT_EQ(DateText(clock), "03-07-1992");
  EXPECT_FLOAT_EQ(ClockSeconds(clock), 3723.25f);
}

TEST(SystemValuesTest, CommandText) {
  const char* none[] = {"pithyday"};
  EXPECT_EQ(CommandText(1, none), "");
  const char* words[] = {"pithyday", "/?", "debug"};
  EXPECT_EQ(CommandText(3, words), "/? DEBUG");
  const char* blanks[] = {"pithyday", "  debug"};
  EXPECT_EQ(CommandText(2, blanks), "DEBUG");
}

}  // namespace
}  // namespace pithy
