#include "publisher/fatal_report.h"

#include <gtest/gtest.h>

#include "tests/support/fixed_clock.h"
#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

class FakeScreen : public ReportScreen {
 public:
  explicit FakeScreen(Text key) : key_(std::move(key)) {}
  void Clear() override { lines.push_back("<clear>"); }
  void Line(const Text& text) override { lines.push_back(text); }
  Text WaitKey() override { return key_; }
  std::vector<Text> lines;

 private:
  Text key_;
};

const MemoryFigures kMemory{32767, 1000, 2000};

struct Fixture {
  platform::MemoryFileSystem fs;
  platform::FixedClock clock{{1992, 9, 20, 0}};
  RunState state{fs, clock};
  Fixture() {
    state.channels.Open(kConsoleChannel, "CON", kModeOutput);
    state.consoleReady = 1;
  }
};

TEST(FatalReportTest, LinesOfTheReport) {
  Fixture f;
  f.state.location = 2;
  const auto lines = ReportLines(f.state, Fault(kIllegalCall), kMemory);
  const std::vector<Text> head = {
      "PITHYDAY: There has been an error while executing program ID:",
      "          PITHYDAY.EXE    Error report:",
      "",
      "Internal error number:  9 ",
      "DEVICE REPORTING ERROR: Locus code 0 ",
      "Error description:Error description not available for this error",
      "Suggested action: None",
      "Error codes:",
  };
  ASSERT_EQ(lines.size(), head.size() + 4);
  EXPECT_EQ(std::vector<Text>(lines.begin(), lines.begin() + 8), head);
  EXPECT_EQ(lines[8].substr(0, 13), "FF: 1 LOC: 2 ");
  EXPECT_NE(lines[8].find(" 0: 32767 -1: 1000 -2: 2000 "), std::string::npos) << lines[8];
  EXPECT_EQ(lines[9], "c_file_info: 2  1 ");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], "PRESS Y for a description of the error, any other key to exit...");
}

TEST(FatalReportTest, FreeTextOfTheQuoteThenOfTheBlock) {
  Fixture f;
  f.state.quote = Text(100, 'q');
  EXPECT_EQ(MeasureMemory(f.state).freeText, 32667);
  f.state.block = Text(300, 'b');
  EXPECT_EQ(MeasureMemory(f.state).freeText, 32467);
}

TEST(FatalReportTest, UnableToOpenAtLocation121Only) {
  Fixture f;
  f.state.fields[1] = "C:\\BBS\\NEWS.SRC";
  f.state.location = 121;
  EXPECT_EQ(ReportLines(f.state, Fault(kFileNotFound), kMemory)[5],
            "Error description:Unable to open C:\\BBS\\NEWS.SRC");
  EXPECT_EQ(ReportLines(f.state, Fault(kFileNotFound), kMemory)[3], "Internal error number:  105 ");
  f.state.location = 123;
  EXPECT_EQ(ReportLines(f.state, Fault(kPathNotFound), kMemory)[5],
            "Error description:Error description not available for this error");
  EXPECT_NE(ReportLines(f.state, Fault(kPathNotFound), kMemory)[8].find("LOC: 7B "), std::string::npos);
}

TEST(FatalReportTest, ConsoleNotReadyGivesTheWarningsAndNoPrompt) {
  Fixture f;
  f.state.consoleReady = 0;
  FakeScreen screen("y");
  EXPECT_EQ(ReportFatalError(f.state, Fault(kDeviceUnavailable), screen), kExitFault);
  ASSERT_EQ(screen.lines.size(), 1u + 9 + 8);
  EXPECT_EQ(screen.lines[10], "WARNING: ABNORMAL RESULT FROM ACCESSING DOS!");
  EXPECT_EQ(screen.lines[16], "");
  EXPECT_EQ(screen.lines.back(), "RECOMMENDED ACTION: CHECK CONFIG.SYS, FILES MUST BE 15 OR GREATER!");
}

TEST(FatalReportTest, TheKeyAnswer) {
  const struct {
    const char* key;
    bool described;
  } cases[] = {
      {"y", true}, {"Y", true}, {"n", false}, {"", false}, {"\0;", false},
  };
  for (const auto& c : cases) {
    Fixture f;
    FakeScreen screen(c.key);
    EXPECT_EQ(ReportFatalError(f.state, Fault(kFileNotFound, "X"), screen), kExitFault);
    EXPECT_EQ(screen.lines.back() == "File not found", c.described) << c.key;
    EXPECT_EQ(f.state.keyAnswer, c.key);
  }
}

TEST(FatalReportTest, AFaultInsideTheReportEndsWithItsDescription) {
  Fixture f;
  f.state.channels.CloseAll();  // the console is gone: its mode cannot be read
  FakeScreen screen("n");
  EXPECT_EQ(ReportFatalError(f.state, Fault(kDiskFull), screen), kExitFault);
  ASSERT_FALSE(screen.lines.empty());
  EXPECT_EQ(screen.lines.back(), "Bad file name or number");
}

}  // namespace
}  // namespace pithy
