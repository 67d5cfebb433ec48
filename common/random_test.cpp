#include "common/random.h"

#include <gtest/gtest.h>

namespace pithy {
namespace {

TEST(RandomTest, RangeAndReseed) {
  Random random;
  random.Reseed(1.0);
  const float first = random.Next();
  random.Reseed(1.0);
  EXPECT_EQ(random.Next(), first);
  random.Reseed(2.0);
  EXPECT_NE(random.Next(), first);
  for (int i = 0; i < 10000; ++i) {
    const float v = random.Next();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
}

}  // namespace
}  // namespace pithy
