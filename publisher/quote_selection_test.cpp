#include "publisher/quote_selection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <vector>

#include "tests/support/fixed_clock.h"

namespace pithy {
namespace {

platform::LocalTime At(std::chrono::year_month_day day, double seconds) {
  return {static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
          static_cast<int>(static_cast<unsigned>(day.day())), seconds};
}

// The draws of a year of runs at the same clock time, as cron makes them.
std::vector<std::int32_t> DrawsOfAYear(std::chrono::year_month_day first, double seconds,
                                       std::int32_t count) {
  std::vector<std::int32_t> draws;
  platform::FixedClock clock(At(first, seconds));
  Random random;
  std::chrono::sys_days day = first;
  for (int i = 0; i < 365; ++i, day += std::chrono::days{1}) {
    clock.Set(At(std::chrono::year_month_day(day), seconds));
    draws.push_back(DrawQuoteNumber(clock, random, count, 1, 0));
  }
  return draws;
}

// 821 quotes drawn once a day at 00:05:00 for a year: independent uniform
// draws give about 295 different quotes, and the same quote on two days in a
// row about 0.44 times. The days of a month, and the months, must not share
// their draws.
TEST(QuoteSelectionTest, AYearOfDailyDraws) {
  using namespace std::chrono;
  for (const year_month_day first : {1992y / January / 1, 2026y / March / 15, 1999y / December / 31}) {
    const std::vector<std::int32_t> draws = DrawsOfAYear(first, 300.0, 821);
    const std::set<std::int32_t> distinct(draws.begin(), draws.end());
    int repeats = 0;
    for (std::size_t i = 1; i < draws.size(); ++i) repeats += draws[i] == draws[i - 1];
    for (const std::int32_t n : draws) ASSERT_TRUE(n >= 1 && n <= 821) << n;
    const std::string year = std::to_string(static_cast<int>(first.year()));
    RecordProperty("distinct_from_" + year, static_cast<int>(distinct.size()));
    RecordProperty("repeats_from_" + year, repeats);
    // Three standard deviations (about 10) below the expected 295.
    EXPECT_GE(distinct.size(), 265u) << year;
    // Repeats are a Poisson count of mean 0.44: four or more has a chance
    // below one in a hundred.
    EXPECT_LE(repeats, 3) << year;
  }
}

// Within a day the draw changes with the clock, also between runs less than
// a second apart.
TEST(QuoteSelectionTest, TheClockChangesTheDraw) {
  platform::FixedClock clock({1992, 1, 5, 0});
  Random random;
  std::set<std::int32_t> bySecond;
  std::set<std::int32_t> byFraction;
  for (int i = 0; i < 60; ++i) {
    clock.Set({1992, 1, 5, 300.0 + i});
    bySecond.insert(DrawQuoteNumber(clock, random, 821, 1, 0));
    clock.Set({1992, 1, 5, 300.0 + i / 64.0});
    byFraction.insert(DrawQuoteNumber(clock, random, 821, 1, 0));
  }
  EXPECT_GE(bySecond.size(), 50u);
  EXPECT_GE(byFraction.size(), 50u);
}

// The pass after a restart draws from a seed of its own, and never the number
// that ran out, unless it is the only one.
TEST(QuoteSelectionTest, TheRestartedPassDrawsAnotherNumber) {
  platform::FixedClock clock({1992, 1, 1, 0});
  Random random;
  int samePass = 0;
  for (int i = 0; i < 2000; ++i) {
    clock.Set({1992, 1, 1 + i % 28, 60.0 * (i % 1440)});
    for (const std::int32_t count : {2, 3, 821}) {
      const std::int32_t first = DrawQuoteNumber(clock, random, count, 1, 0);
      const std::int32_t second = DrawQuoteNumber(clock, random, count, 2, first);
      ASSERT_NE(second, first) << count;
      ASSERT_TRUE(second >= 1 && second <= count);
      if (count == 821) samePass += DrawQuoteNumber(clock, random, count, 2, 0) == first;
    }
    ASSERT_EQ(DrawQuoteNumber(clock, random, 1, 2, 1), 1) << "a count of 1 leaves nothing else";
  }
  EXPECT_LE(samePass, 10) << "the second pass's seed is not the first's";
}

}  // namespace
}  // namespace pithy
