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

TEST(ReindexTest, AQuoteFileThatCannotBeOpenedIsAFaultAndNothingIsWritten) {
  ReindexBench bench;
  const std::string before = PatternRecord("MISSING.QUO");
  bench.fs.files["PITHYDAY.CFG"] = before;
  try {
    Reindex(bench.utility);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.code(), kFileNotFound);
  }
  EXPECT_EQ(bench.fs.files["PITHYDAY.CFG"], before);
}

}  // namespace
}  // namespace pithy
