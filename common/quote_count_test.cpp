#include "common/quote_count.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

struct Counted {
  long count;
  std::vector<long> progress;
};

Counted Count(const std::string& bytes) {
  platform::MemoryFileSystem fs;
  fs.files["PITHYDAY.QUO"] = bytes;
  auto file = fs.Open("PITHYDAY.QUO", platform::Access::kInput);
  LineReader reader(*file);
  Counted result;
  result.count = CountQuoteBlocks(reader, [&](long soFar) { result.progress.push_back(soFar); });
  return result;
}

TEST(QuoteCountTest, BlocksEndAtEmptyLinesAndAtTheEnd) {
  const struct {
    std::string bytes;
    long count;
  } cases[] = {
      {"", 1},
      {"A\r\n\r\nB", 2},
      {"A\r\n\r\nB\r\n\r\n", 2},
      {"A\r\n\r\n\r\nB", 3},
      {"A\r\n\r\nB\r\n\r\n\r\n", 3},
      {"A", 1},
      {"A\r\n", 1},
      {"\r\n", 1},
      {"\r\n\r\n", 2},
      // A line of blanks is not empty; a lone LF is a byte of its line.
      {"A\r\n \r\nB\r\n\r\n", 1},
      {"A\r\n\n\r\nB\r\n\r\n", 1},
      // Two lines to a quote, and a quote after the data's end mark is not data.
      {"A1\r\nA2\r\n\r\nB1\r\nB2\r\n\r\n", 2},
      {"A\r\n\r\n\x1A"
       "B\r\n\r\n",
       1},
      // Linux files: LF ends a line.
      {"A\n\nB", 2},
      {"A1\nA2\n\nB\n\n", 2},
      {"A\n\n\nB\n\n", 3},
      {"\n", 1},
  };
  for (const auto& c : cases) {
    const Counted counted = Count(c.bytes);
    EXPECT_EQ(counted.count, c.count) << testing::PrintToString(c.bytes);
    // The sink sees every count before it grows: 0, 1, ..., count - 1.
    std::vector<long> expected;
    for (long i = 0; i < c.count; ++i) expected.push_back(i);
    EXPECT_EQ(counted.progress, expected) << testing::PrintToString(c.bytes);
  }
}

TEST(QuoteCountTest, CountsPastThe16BitRangeAndAcrossBufferRefills) {
  // More bytes than one buffer holds, and more blocks than a short integer.
  std::string bytes;
  const long quotes = 40000;
  for (long i = 0; i < quotes; ++i) bytes += "A quote of some length, as a quote file has it.\r\n\r\n";
  ASSERT_GT(bytes.size(), LineReader::kBufferSize);
  EXPECT_EQ(Count(bytes).count, quotes);
}

TEST(QuoteCountTest, OverAChannel) {
  platform::MemoryFileSystem fs;
  fs.files["QUOTES.TXT"] = "A\r\n\r\n\r\nB\r\n";
  Channels channels(fs);
  channels.Open(2, "QUOTES.TXT", kModeInput);
  long calls = 0;
  EXPECT_EQ(CountQuoteBlocks(channels, 2, [&](long) { ++calls; }), 3);
  EXPECT_EQ(calls, 3);
  // Only an input channel can be counted.
  channels.Open(3, "OUT.TXT", kModeOutput);
  try {
    CountQuoteBlocks(channels, 3, [](long) {});
    ADD_FAILURE() << "an output channel was counted";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.code(), kBadFileMode);
  }
}

// The field holds up to 32767; beyond that the largest value, never a
// wrapped one.
TEST(QuoteCountTest, StoredCountStopsAtTheLargestValueOfTheField) {
  const struct {
    long count;
    std::int16_t stored;
  } cases[] = {{1, 1}, {32766, 32766}, {32767, 32767}, {32768, 32767}, {65537, 32767}, {70000, 32767}};
  for (const auto& c : cases) EXPECT_EQ(StoredQuoteCount(c.count), c.stored) << c.count;
}

}  // namespace
}  // namespace pithy
