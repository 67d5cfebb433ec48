#include "publisher/run.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/config_record.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

class Lines : public Diagnostics {
 public:
  void Line(const Text& text) override { lines.push_back(text); }
  std::vector<Text> lines;
};

// The run goes on without the lock and says so once, also when it starts
// over (the last quote number, 1, leads past the file's one quote).
TEST(RunTest, ABoardThatCannotBeLockedIsPublishedWithOneWarning) {
  // A board that may be entered but not read.
  platform::MemoryFileSystem fs;
  fs.lockState = platform::ExclusiveLock::State::kNoAccess;
  ConfigRecord record;
  record.SetDefaults();
  record.SetQuotePath("QUOTES.TXT");
  record.SetLastQuote(1);
  record.SetIncludeDate("N");
  record.SetIncludeDayInfo("N");
  fs.files[kConfigFileName] = std::string(record.bytes.data(), record.bytes.size());
  fs.files["QUOTES.TXT"] = "Be kind.\r\n\r\n";
  fs.files["A.TXT"] = "top\r\nMARK\r\nend\r\n";
  fs.files["PITHYDAY.FIL"] = "A.TXT,D1,MARK\r\n";
  platform::FixedClock clock({1992, 9, 20, 43200});
  Lines diagnostics;
  EXPECT_EQ(RunPublisher("", RunSettings{}, fs, clock, diagnostics), kExitNormal);
  EXPECT_EQ(diagnostics.lines, std::vector<Text>{std::string("pithyday: warning: ") + kBoardUnlockedWarning});
  EXPECT_EQ(fs.files["D1"], "top\r\nBe kind.\r\n\r\nend\r\n");
  ASSERT_EQ(fs.lockAsks.size(), 1u) << "asked once";
  EXPECT_EQ(fs.lockAsks[0].first, ".");
}

}  // namespace
}  // namespace pithy
