#include "setup/reindex.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_file_system.h"
#include "tests/support/memory_terminal.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

using test::PatternRecord;
using test::WithQuoteCount;

struct ReindexBench {
  ReindexBench() : console(&output, &keys, false), channels(fs), utility{console, channels} {
    // Where and how the main menu leaves the screen.
    console.SetColours(kBrightWhite, kBlue);
    console.MoveCursor(16, 1);
  }
  platform::MemoryTerminalOutput output;
  platform::ScriptedKeyboardInput keys;
  Console console;
  platform::MemoryFileSystem fs;
  Channels channels;
  Utility utility;
};

// What a count is, block by block, the count's own tests show; here, that
// it lands in QuoteCount and nowhere else, with its progress on the screen.
TEST(ReindexTest, StoresTheBlockCountAndNothingElse) {
  ReindexBench bench;
  const std::string before = PatternRecord("QUOTES.TXT");
  bench.fs.files["PITHYDAY.CFG"] = before;
  bench.fs.files["QUOTES.TXT"] = "A\r\n\r\nB\r\n\r\n\r\n";
  Reindex(bench.utility);
  EXPECT_EQ(bench.fs.files["PITHYDAY.CFG"], WithQuoteCount(before, 3));
  EXPECT_EQ(std::string(bench.utility.record.bytes.begin(), bench.utility.record.bytes.end()),
            WithQuoteCount(before, 3));
  EXPECT_FALSE(bench.channels.IsOpen(1));
  EXPECT_FALSE(bench.channels.IsOpen(2));

  const Screen& screen = bench.console.screen();
  EXPECT_EQ(screen.RowText(16).substr(0, 15), "Please wait....");
  // The last progress line shows the count before its last increment.
  EXPECT_EQ(screen.RowText(24).substr(0, 18), " 2  quotes so far ");
  EXPECT_EQ(screen.At(16, 1).attribute, Attribute(kBrightWhite, kBlue));
  EXPECT_EQ(screen.At(24, 1).attribute, Attribute(kBrightWhite, kBlue));
  // The first progress line reached the terminal.
  EXPECT_NE(bench.output.written.find(" 0  quotes so far"), std::string::npos);
}

// More quotes than QuoteCount holds: the most it holds is stored, and the
// sysop is told before the menu comes back.
TEST(ReindexTest, CountPastTheFieldIsStoredAsItsLargestValue) {
  ReindexBench bench;
  std::string quotes;
  for (int i = 0; i < 70000; ++i) quotes += "Q\r\n\r\n";
  const std::string before = PatternRecord("QUOTES.TXT");
  bench.fs.files["PITHYDAY.CFG"] = before;
  bench.fs.files["QUOTES.TXT"] = quotes;
  bench.keys.Add("x");
  Reindex(bench.utility);
  EXPECT_EQ(bench.fs.files["PITHYDAY.CFG"], WithQuoteCount(before, 32767));
  EXPECT_EQ(bench.console.screen().RowText(20).substr(0, 40), "The quote file holds more than 32767 quo");
  EXPECT_TRUE(bench.keys.AtEnd()) << "the notice waits for a key";
}

// Without a whole record there is no quote file to count: nothing is created
// or written, and the sysop is told.
TEST(ReindexTest, MissingOrShortConfigurationIsReportedAndLeftAlone) {
  for (const bool present : {false, true}) {
    ReindexBench bench;
    if (present) bench.fs.files["PITHYDAY.CFG"] = std::string(100, 'x');
    bench.fs.files["QUOTES.TXT"] = "A\r\n\r\n";
    bench.keys.Add("x");
    Reindex(bench.utility);
    EXPECT_EQ(bench.fs.files.count("PITHYDAY.CFG"), present ? 1u : 0u);
    if (present) {
      EXPECT_EQ(bench.fs.files["PITHYDAY.CFG"], std::string(100, 'x'));
    }
    EXPECT_EQ(bench.console.screen().RowText(20).substr(0, 12), "PITHYDAY.CFG");
    EXPECT_FALSE(bench.channels.IsOpen(kConfigChannel));
    EXPECT_TRUE(bench.keys.AtEnd());
  }
}

TEST(ReindexTest, CountsTheFileNamedOnDiskNotAnUnsavedEdit) {
  ReindexBench bench;
  const std::string before = PatternRecord("SAVED.QUO");
  bench.fs.files["PITHYDAY.CFG"] = before;
  bench.fs.files["SAVED.QUO"] = "A\r\n\r\nB\r\n\r\nC\r\n\r\n";
  bench.fs.files["EDITED.QUO"] = "A\r\n\r\n";
  bench.utility.record.SetQuotePath("EDITED.QUO");
  Reindex(bench.utility);
  EXPECT_EQ(bench.fs.files["PITHYDAY.CFG"], WithQuoteCount(before, 3));
}

// A path the setup screen took for a file that is not there: the sysop is
// told, nothing is written, and the utility goes on from the menu.
TEST(ReindexTest, AQuoteFileThatIsNotThereIsReportedAndNothingIsWritten) {
  const struct {
    const char* path;
    const char* line;
  } cases[] = {
      {"MISSING.QUO", "File not found: MISSING.QUO"},
      {"", "Bad file name"},
  };
  for (const auto& c : cases) {
    ReindexBench bench;
    const std::string before = PatternRecord(c.path);
    bench.fs.files["PITHYDAY.CFG"] = before;
    bench.keys.Add("x");
    Reindex(bench.utility);
    EXPECT_EQ(bench.fs.files["PITHYDAY.CFG"], before) << c.path;
    EXPECT_EQ(TrimTrailingBlanks(bench.console.screen().RowText(20)), c.line) << c.path;
    EXPECT_EQ(TrimTrailingBlanks(bench.console.screen().RowText(21)),
              "Choose option 2 to give the quote file's path.");
    EXPECT_FALSE(bench.channels.IsOpen(kConfigChannel)) << c.path;
    EXPECT_TRUE(bench.keys.AtEnd()) << c.path << ": the notice waits for a key";
  }
}

}  // namespace
}  // namespace pithy
