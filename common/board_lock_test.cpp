/*
 * Checks that only an unsigned run of decimal digits sets the lock wait; anything else, an
 * oversized number included, gives 60 seconds.
 */
#include "common/board_lock.h"

#include <gtest/gtest.h>

namespace pithy {
namespace {

TEST(BoardLockTest, LockWaitSetting) {
  using std::chrono::seconds;
  const struct {
    const char* setting;
    std::chrono::milliseconds wait;
  } cases[] = {
      {nullptr, seconds(60)}, {"", seconds(60)},
      {"0", seconds(0)},      {"1", seconds(1)},
      {"600", seconds(600)},  {"-5", seconds(60)},
      {"5s", seconds(60)},    {" 5", seconds(60)},
      {"1.5", seconds(60)},   {"99999999999999999999", seconds(60)},
  };
  // Zero is accepted as a wait of no time.
  for (const auto& c : cases) {
    EXPECT_EQ(LockWaitSetting(c.setting), c.wait) << (c.setting == nullptr ? "unset" : c.setting);
  }
}

}  // namespace
}  // namespace pithy
