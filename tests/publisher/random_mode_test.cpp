// Random mode end to end: a year of nightly runs at the same time, the pass
// after a restart, and a stored count that is not valid.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>

#include "tests/publisher/run_publisher.h"

namespace pithy::e2e {
namespace {

const std::string kBannerLine = "PITHYDAY 4.03 - quote of the day for your board\r\n";

// "YYYY-MM-DD hh:mm:ss" without the "@" of Board::Run: libfaketime holds the
// clock still at that moment, as a run from cron at a fixed time sees it.
std::map<std::string, std::string> StoppedClock(std::chrono::sys_days day, const char* time) {
  const std::chrono::year_month_day date(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %s", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time);
  return {{"FAKETIME", text}};
}

// The numbers of the "Quote number:" lines of a run, in order.
std::vector<long> DrawnNumbers(const std::string& console) {
  std::vector<long> numbers;
  const std::string line = "Quote number: ";
  for (auto at = console.find(line); at != std::string::npos; at = console.find(line, at + 1)) {
    numbers.push_back(std::stol(console.substr(at + line.size())));
  }
  return numbers;
}

// 821 quotes, one run a day at 00:05:00 for a year. Independent uniform
// draws give about 295 different quotes and about 0.44 repeats on
// consecutive days; the documented seed gave the same quote for nine days in
// a row.
TEST(RandomModeTest, AYearOfNightlyRuns) {
  Board board;
  std::string quotes;
  for (int i = 1; i <= 821; ++i) quotes += "Quote " + std::to_string(i) + ".\r\n\r\n";
  board.Write("QUOTES.TXT", quotes);
  ConfigRecord record = BoardConfig('R', 0);
  record.SetQuoteCount(821);
  board.WriteConfig(record);
  board.Write("PITHYDAY.FIL", "S,D,[Q]\r\n");
  board.Write("S", "[Q]\r\n");
  std::vector<long> draws;
  std::chrono::sys_days day =
      std::chrono::year_month_day(std::chrono::year(1992), std::chrono::January, std::chrono::day(1));
  for (int i = 0; i < 365; ++i, day += std::chrono::days{1}) {
    const Outcome out = board.Run({}, "", StoppedClock(day, "00:05:00"));
    ASSERT_EQ(out.status, 0) << out.screen;
    const std::vector<long> numbers = DrawnNumbers(out.console);
    ASSERT_EQ(numbers.size(), 1u) << out.console;
    const std::string quote = "Quote " + std::to_string(numbers[0]) + ".";
    ASSERT_EQ(board.Read("D").substr(0, quote.size() + 2), quote + "\r\n") << "the drawn quote is published";
    draws.push_back(numbers[0]);
  }
  EXPECT_EQ(board.ReadConfig().bytes, record.bytes) << "random mode stores nothing";
  const std::set<long> distinct(draws.begin(), draws.end());
  int repeats = 0;
  for (std::size_t i = 1; i < draws.size(); ++i) repeats += draws[i] == draws[i - 1];
  RecordProperty("distinct", static_cast<int>(distinct.size()));
  RecordProperty("repeats", repeats);
  EXPECT_GE(distinct.size(), 265u);
  EXPECT_LE(repeats, 3);
}

// A last quote without an empty line after it is counted but runs out. The
// pass after the restart draws again and publishes another quote; with a
// count of 1 it has no other to draw and the run ends as documented.
TEST(RandomModeTest, TheRestartedPassDrawsAnotherQuote) {
  const std::string complete[] = {"First.", "Second."};
  const struct {
    std::int16_t count;
    std::string quotes;
  } cases[] = {
      {2, "First.\r\n\r\nUnfinished.\r\n"},
      {3, "First.\r\n\r\nSecond.\r\n\r\nUnfinished."},
  };
  for (const auto& c : cases) {
    Board board;
    board.Write("QUOTES.TXT", c.quotes);
    ConfigRecord record = BoardConfig('R', 5);
    record.SetQuoteCount(c.count);
    board.WriteConfig(record);
    board.Write("PITHYDAY.FIL", "S,D,[Q]\r\n");
    board.Write("S", "[Q]\r\n");
    int restarts = 0;
    const auto day = std::chrono::sys_days(
        std::chrono::year_month_day(std::chrono::year(1992), std::chrono::September, std::chrono::day(20)));
    for (int second = 0; second < 60; ++second) {
      char time[16];
      std::snprintf(time, sizeof time, "08:00:%02d", second);
      const Outcome out = board.Run({}, "", StoppedClock(day, time));
      ASSERT_EQ(out.status, 0) << c.count << " at " << time << out.console;
      EXPECT_EQ(out.screen, "") << "reindexing would count the same: no warning";
      const std::vector<long> numbers = DrawnNumbers(out.console);
      ASSERT_FALSE(numbers.empty());
      if (numbers.front() != c.count) {
        EXPECT_EQ(numbers.size(), 1u) << out.console;
        continue;
      }
      ++restarts;
      ASSERT_EQ(numbers.size(), 2u) << out.console;
      const long second_draw = numbers.back();
      ASSERT_TRUE(second_draw >= 1 && second_draw < c.count) << out.console;
      const std::string& quote = complete[second_draw - 1];
      EXPECT_EQ(out.console, kBannerLine + "Quote number: " + std::to_string(c.count) +
                                 " chosen(Random)... Searching for quote...\r\n" + kBannerLine +
                                 "Quote number: " + std::to_string(second_draw) +
                                 " chosen(Random)... Searching for quote...\r\n" + "Quote:\r\n" + quote +
                                 "\r\nS >>> D\r\n");
      EXPECT_EQ(board.Read("D").substr(0, quote.size() + 2), quote + "\r\n");
      EXPECT_EQ(board.ReadConfig().LastQuote(), 0) << "running out stores 0";
      board.WriteConfig(record);
    }
    // About one run in count draws the unfinished quote.
    EXPECT_GE(restarts, 5) << c.count;
  }
}

// QuoteCount 10 for a file of 5 complete quotes: a draw past them runs out,
// and the pass after the restart draws from the 5 the first pass counted, so
// every run publishes; the sysop is told how to mend the count.
TEST(RandomModeTest, AQuoteCountLargerThanTheFileStillPublishes) {
  Board board;
  std::string quotes;
  for (int i = 1; i <= 5; ++i) quotes += "Quote " + std::to_string(i) + ".\r\n\r\n";
  board.Write("QUOTES.TXT", quotes);
  ConfigRecord record = BoardConfig('R', 0);
  record.SetQuoteCount(10);
  board.WriteConfig(record);
  board.Write("PITHYDAY.FIL", "S,D,[Q]\r\n");
  board.Write("S", "[Q]\r\n");
  const std::string warning =
      "pithyday: warning: QuoteCount in PITHYDAY.CFG is 10, more than the 5 quotes of QUOTES.TXT: pithyset "
      "reindex mends it\n";
  const auto day = std::chrono::sys_days(
      std::chrono::year_month_day(std::chrono::year(1992), std::chrono::September, std::chrono::day(20)));
  int restarts = 0;
  for (int second = 0; second < 40; ++second) {
    char time[16];
    std::snprintf(time, sizeof time, "08:00:%02d", second);
    const Outcome out = board.Run({}, "", StoppedClock(day, time));
    ASSERT_EQ(out.status, 0) << time << "\n" << out.console;
    const std::vector<long> numbers = DrawnNumbers(out.console);
    ASSERT_FALSE(numbers.empty()) << out.console;
    const long published = numbers.back();
    ASSERT_TRUE(published >= 1 && published <= 5) << out.console;
    const std::string quote = "Quote " + std::to_string(published) + ".";
    EXPECT_EQ(board.Read("D").substr(0, quote.size() + 2), quote + "\r\n") << time;
    if (numbers.front() <= 5) {
      EXPECT_EQ(numbers.size(), 1u) << out.console;
      EXPECT_EQ(out.screen, "") << time;
      continue;
    }
    ++restarts;
    EXPECT_EQ(numbers.size(), 2u) << out.console;
    EXPECT_EQ(out.screen, warning) << time;
    EXPECT_EQ(board.ReadConfig().LastQuote(), 0) << "running out stores 0";
    board.WriteConfig(record);
  }
  // Half the draws fall past the file's quotes.
  EXPECT_GE(restarts, 8);
}

TEST(RandomModeTest, AStoredCountBelowZeroIsNotValid) {
  Board board;
  board.Write("QUOTES.TXT", "First.\r\n\r\n");
  ConfigRecord record = BoardConfig('R', 0);
  record.SetQuoteCount(-3);  // a count past 32767 from an older utility
  board.WriteConfig(record);
  board.Write("PITHYDAY.FIL", "S,D,[Q]\r\n");
  board.Write("S", "[Q]\r\n");
  const Outcome out = board.Run({});
  EXPECT_EQ(out.console,
            kBannerLine +
                "The quote count in PITHYDAY.CFG is not valid: reindex the quote file with PITHYSET "
                "(option 3).\r\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(board.ReadConfig().bytes, record.bytes);
  EXPECT_FALSE(board.Exists("D"));
}

}  // namespace
}  // namespace pithy::e2e
