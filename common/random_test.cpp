#include "common/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pithy {
namespace {

TEST(RandomTest, TheSeedNamesTheSequence) {
  Random a;
  Random b;
  a.Reseed(1);
  b.Reseed(1);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Next64(), b.Next64());
  b.Reseed(2);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += a.Next64() == b.Next64();
  EXPECT_EQ(same, 0);
  EXPECT_NE(Mix64(0x100000000ULL), Mix64(0x100000001ULL));
}

// Draws below a bound stay below it and fill it evenly: a chi-square test
// over 1000 draws per number, far from what a broken draw gives.
TEST(RandomTest, DrawsBelowABoundAreEven) {
  for (const std::uint32_t bound : {1u, 2u, 3u, 821u, 32767u}) {
    Random random;
    random.Reseed(Mix64(bound));
    std::vector<long> counts(bound, 0);
    const long perNumber = bound > 1000 ? 30 : 1000;
    for (long i = 0; i < perNumber * static_cast<long>(bound); ++i) {
      const std::uint32_t n = random.NextBelow(bound);
      ASSERT_LT(n, bound);
      ++counts[n];
    }
    double chiSquare = 0;
    for (const long count : counts) {
      const auto off = static_cast<double>(count - perNumber);
      chiSquare += off * off / static_cast<double>(perNumber);
    }
    // For k - 1 degrees of freedom the statistic lies within k - 1 plus five
    // of its standard deviations, sqrt(2 (k - 1)), unless the draw is biased.
    const double freedom = bound - 1.0;
    EXPECT_LE(chiSquare, freedom + 5 * std::sqrt(2 * freedom) + 1) << bound;
  }
}

}  // namespace
}  // namespace pithy
