#include "quote/collection_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

using Entries = std::vector<std::vector<std::string>>;

struct Read {
  CollectionFormat format;
  Entries entries;
  std::vector<bool> oversized;
};

Read ReadAll(const std::string& bytes, std::optional<CollectionFormat> format) {
  platform::MemoryFileSystem fs;
  fs.files["C"] = bytes;
  auto file = fs.Open("C", platform::Access::kInput);
  CollectionReader reader(*file, format);
  Read result{reader.format(), {}, {}};
  QuoteLines entry;
  bool oversized = false;
  while (reader.Next(entry, oversized)) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < entry.size(); ++i) lines.emplace_back(entry[i]);
    result.entries.push_back(lines);
    result.oversized.push_back(oversized);
  }
  return result;
}

TEST(CollectionReaderTest, EntriesOfEachFormat) {
  using F = CollectionFormat;
  const struct {
    const char* name;
    std::string bytes;
    std::optional<F> format;
    Entries entries;
  } cases[] = {
      {"fortune", "A\nB\n%\nC\n%\n", F::kFortune, {{"A", "B"}, {"C"}}},
      {"fortune, last without %", "A\n%\nC\n", F::kFortune, {{"A"}, {"C"}}},
      {"fortune, last without LF", "A\n%\nC", F::kFortune, {{"A"}, {"C"}}},
      {"fortune, comments", "%% about\nA\n%% inside\nB\n%\n%%\n", F::kFortune, {{"A", "B"}}},
      {"fortune, empty lines kept", "A\n\nB\n%\n", F::kFortune, {{"A", "", "B"}}},
      {"fortune, empty entries", "%\n%\nA\n%\n%\n", F::kFortune, {{"A"}}},
      {"fortune, CR LF", "A\r\n%\r\nB\r\n", F::kFortune, {{"A"}, {"B"}}},
      {"fortune, a % with more is text", "% A\n%x\n%\n", F::kFortune, {{"% A", "%x"}}},
      {"lines", "A\n\nB\r\n  \nC", F::kLines, {{"A"}, {"B"}, {"  "}, {"C"}}},
      {"quotes, CR LF", "A\r\nB\r\n\r\nC\r\n\r\n", F::kQuotes, {{"A", "B"}, {"C"}}},
      {"quotes, LF", "A\nB\n\nC\n", F::kQuotes, {{"A", "B"}, {"C"}}},
      {"quotes, runs of empty lines", "\r\n\r\nA\r\n\r\n\r\n\r\nB\r\n", F::kQuotes, {{"A"}, {"B"}}},
      {"quotes, lone CR and lone LF end lines", "A\rB\nC\r\n\r\n", F::kQuotes, {{"A", "B", "C"}}},
      {"quotes, ^Z ends the data",
       "A\r\n\r\nB\r\n\x1A"
       "C\r\n\r\n",
       F::kQuotes,
       {{"A"}, {"B"}}},
      {"quotes, % is text", "%\r\nA\r\n\r\n", F::kQuotes, {{"%", "A"}}},
      {"detected fortune", "%% c\nA\nB\n%\nC\n", std::nullopt, {{"A", "B"}, {"C"}}},
      {"detected fortune, empty line inside", "A\n%\nB\n\nC\n", std::nullopt, {{"A"}, {"B", "", "C"}}},
      {"detected quote file", "A\r\n\r\nB\r\n%\r\n\r\n", std::nullopt, {{"A"}, {"B", "%"}}},
      {"detected quote file, no separator", "A\nB\n", std::nullopt, {{"A", "B"}}},
      {"detected quote file, ^Z", "A\r\n\r\n\x1A%\n", std::nullopt, {{"A"}}},
      {"empty", "", std::nullopt, {}},
      // Only the first read is looked at.
      {"separator past the first read",
       std::string(70000, 'x') + "\n%\nB\n",
       std::nullopt,
       {{std::string(70000, 'x'), "%", "B"}}},
  };
  for (const auto& c : cases) {
    const Read read = ReadAll(c.bytes, c.format);
    EXPECT_EQ(read.entries, c.entries) << c.name;
  }
  EXPECT_EQ(ReadAll("%\nA\n", std::nullopt).format, CollectionFormat::kFortune);
  EXPECT_EQ(ReadAll("A\n\n%\n", std::nullopt).format, CollectionFormat::kQuotes);
  EXPECT_EQ(ReadAll("A\n\n%\n", CollectionFormat::kLines).format, CollectionFormat::kLines);
}

// Lines longer than a read, and line ends split between two reads.
TEST(CollectionReaderTest, LinesAcrossReads) {
  const std::string longLine(200000, 'x');
  EXPECT_EQ(ReadAll(longLine + "\n%\nB\n", CollectionFormat::kFortune).entries, (Entries{{longLine}, {"B"}}));
  // A CR LF whose LF starts the next read of 64 KB.
  const std::string first((std::size_t{1} << 16) - 1, 'y');
  EXPECT_EQ(ReadAll(first + "\r\nB\r\n\r\n", CollectionFormat::kQuotes).entries, (Entries{{first, "B"}}));
  EXPECT_EQ(ReadAll(first + "\r\nB\n%\n", CollectionFormat::kFortune).entries, (Entries{{first, "B"}}));
  // A ^Z in a later read.
  EXPECT_EQ(ReadAll(first + "\r\n\r\nB\r\n\r\n\x1A"
                            "C\r\n\r\n",
                    CollectionFormat::kQuotes)
                .entries,
            (Entries{{first}, {"B"}}));
}

// An entry too large to be a quote is read past, not held.
TEST(CollectionReaderTest, AnOversizedEntryIsCutShortAndTheNextOneIsWhole) {
  std::string bytes;
  const std::string line(1000, 'z');
  for (int i = 0; i < 2000; ++i) bytes += line + "\n";
  bytes += "%\nNext\n";
  const Read read = ReadAll(bytes, CollectionFormat::kFortune);
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_LE(read.entries[0].size() * line.size(), CollectionReader::kMaxEntry);
  EXPECT_EQ(read.oversized, (std::vector<bool>{true, false}));
  EXPECT_EQ(read.entries[1], (std::vector<std::string>{"Next"}));
}

}  // namespace
}  // namespace pithy
