/*
 * Drives the fault report through a recording fake screen and a fixture run state whose console is
 * open and ready. ReportLines is checked line by line and MeasureMemory for its text figure.
 * ReportFatalError is checked for the order of clear, report, prompt, key wait, description and
 * log line, on terminals and in logs. DiagnosticLine is checked for each kind of fault. Each case
 * builds its own Fixture, so no run state carries over between cases.
 */
#include "publisher/fatal_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/fixed_clock.h"
#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

// Records every call as a line, marking Clear as "<clear>" and each log line with a "<plain>"
// prefix, so a test can see where the diagnostic line falls against the screen; WaitKey counts its
// calls and always gives the key the screen was built with.
class FakeScreen : public ReportScreen {
 public:
  explicit FakeScreen(Text key, bool terminal = true, bool keyboard = true)
      : key_(std::move(key)), terminal_(terminal), keyboard_(keyboard) {}
  void Clear() override { lines.push_back("<clear>"); }
  void Line(const Text& text) override { lines.push_back(text); }
  void PlainLine(const Text& text) override { lines.push_back("<plain>" + text); }
  Text WaitKey() override {
    ++waits;
    return key_;
  }
  bool IsTerminal() const override { return terminal_; }
  bool KeyCanCome() const override { return keyboard_; }
  std::vector<Text> lines;
  int waits = 0;

 private:
  Text key_;
  bool terminal_;
  bool keyboard_;
};

// Fixed figures so the report can be matched exactly: they come back in the FF line as " 0: 32767
// -1: 1000 -2: 2000 ".
const MemoryFigures kMemory{32767, 1000, 2000};

struct Fixture {
  platform::MemoryFileSystem fs;
  platform::FixedClock clock{{1992, 9, 20, 0}};
  RunState state{fs, clock};
  // The console is opened and marked ready so the report takes its normal path; a test clears
  // consoleReady to get the warning lines instead.
  Fixture() {
    state.channels.Open(kConsoleChannel, "CON", kModeOutput);
    state.consoleReady = 1;
  }
};

TEST(FatalReportTest, LinesOfTheReport) {
  Fixture f;
  // With keyCanCome true, the eight head lines are followed by the FF line, the c_file_info line,
  // an empty line and the prompt: twelve in all, and kDebugWord shows as "LOC: 2".
  f.state.location = Step::kDebugWord;
  const auto lines = ReportLines(f.state, Fault(kIllegalCall), kMemory, true);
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
  // 100 bytes of quote leave 32767 - 100 = 32667; once the block is set, its 300 bytes give 32767
  // - 300 = 32467, so the figure follows the block alone, not the sum of both.
  EXPECT_EQ(MeasureMemory(f.state).freeText, 32667);
  f.state.block = Text(300, 'b');
  EXPECT_EQ(MeasureMemory(f.state).freeText, 32467);
}

TEST(FatalReportTest, UnableToOpenAtLocation121Only) {
  Fixture f;
  f.state.fields[1] = "C:\\BBS\\NEWS.SRC";
  // A file-not-found fault at the source-open step gets the "Unable to open" description naming
  // fields[1], and internal number 105; a fault at the destination step falls back to the
  // no-description text.
  f.state.location = Step::kOpenSource;
  EXPECT_EQ(ReportLines(f.state, Fault(kFileNotFound), kMemory, true)[5],
            "Error description:Unable to open C:\\BBS\\NEWS.SRC");
  EXPECT_EQ(ReportLines(f.state, Fault(kFileNotFound), kMemory, true)[3], "Internal error number:  105 ");
  f.state.location = Step::kCreateDestination;
  EXPECT_EQ(ReportLines(f.state, Fault(kPathNotFound), kMemory, true)[5],
            "Error description:Error description not available for this error");
  EXPECT_NE(ReportLines(f.state, Fault(kPathNotFound), kMemory, true)[8].find("LOC: 7B "), std::string::npos);
}

TEST(FatalReportTest, ConsoleNotReadyGivesTheWarningsAndNoPrompt) {
  Fixture f;
  f.state.consoleReady = 0;
  // Key "y" is given, yet with the console never ready no description follows: the lines are the
  // clear, nine report lines, eight warning lines and the log line.
  FakeScreen screen("y");
  EXPECT_EQ(ReportFatalError(f.state, Fault(kDeviceUnavailable), screen), kExitFault);
  ASSERT_EQ(screen.lines.size(), 1u + 9 + 8 + 1);
  EXPECT_EQ(screen.lines[10], "WARNING: ABNORMAL RESULT FROM ACCESSING DOS!");
  EXPECT_EQ(screen.lines[16], "");
  EXPECT_EQ(screen.lines[17], "RECOMMENDED ACTION: CHECK CONFIG.SYS, FILES MUST BE 15 OR GREATER!");
  EXPECT_EQ(screen.lines.back().rfind("<plain>pithyday: ", 0), 0u) << screen.lines.back();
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
    // A y or Y key puts the description line just before the log line; the log line comes last
    // because the screen is a terminal, and the fixture's location is shown by its number.
    FakeScreen screen(c.key);
    EXPECT_EQ(ReportFatalError(f.state, Fault(kFileNotFound, "X"), screen), kExitFault);
    ASSERT_GE(screen.lines.size(), 2u);
    EXPECT_EQ(screen.lines[screen.lines.size() - 2] == "File not found", c.described) << c.key;
    EXPECT_EQ(screen.lines.back(), "<plain>pithyday: X: File not found at location 0") << c.key;
    // The key is kept in the run state just as it was read.
    EXPECT_EQ(f.state.keyAnswer, c.key);
  }
}

// The line the sysop can act on starts the report in a log and follows it,
// below its screen, on a terminal; the prompt is there only when a key can
// come, and without one nothing waits.
TEST(FatalReportTest, LogLineAndPrompt) {
  const struct {
    bool terminal, keyboard;
    bool prompt;
  } cases[] = {
      {true, true, true},
      {true, false, false},
      {false, true, true},
      {false, false, false},
  };
  const Text cause = "<plain>pithyday: fault raised by the DEBUG word: Illegal function call";
  const Text prompt = "PRESS Y for a description of the error, any other key to exit...";
  // In a log the diagnostic line comes first and on a terminal it comes last; without it, the rest
  // opens with the clear and ends with the prompt, or with the empty line before it when no key
  // can come.
  for (const auto& c : cases) {
    Fixture f;
    f.state.location = Step::kDebugWord;
    FakeScreen screen("n", c.terminal, c.keyboard);
    EXPECT_EQ(ReportFatalError(f.state, Fault(kIllegalCall), screen), kExitFault);
    const std::string name = std::string(c.terminal ? "terminal" : "log") + (c.keyboard ? ", keyboard" : "");
    std::vector<Text> report = screen.lines;
    ASSERT_GE(report.size(), 2u) << name;
    if (c.terminal) {
      EXPECT_EQ(report.back(), cause) << name;
      report.pop_back();
    } else {
      EXPECT_EQ(report.front(), cause) << name;
      report.erase(report.begin());
    }
    EXPECT_EQ(report.front(), "<clear>") << name;
    EXPECT_EQ(report.back(), c.prompt ? prompt : "") << name;
    // The diagnostic line appears exactly once, and WaitKey is called only when a key can come.
    EXPECT_EQ(std::count(screen.lines.begin(), screen.lines.end(), cause), 1) << name;
    EXPECT_EQ(screen.waits, c.keyboard ? 1 : 0) << name;
  }
}

// The log line of each kind of fault: what failed, the file, and the
// system's error text; the file the fault names itself wins over the step's.
TEST(FatalReportTest, DiagnosticLines) {
  // A fault's own file wins over the step's, a fault without an errno gets the text of its fault
  // code, an escape byte in a name comes out as "?", and a described fault gives its description
  // alone.
  const struct {
    Step location;
    Fault fault;
    std::string line;
  } cases[] = {
      {Step::kOpenQuoteFile, Fault(kFileNotFound, "/srv/bbs/QUOTES.TXT", ENOENT),
       "pithyday: cannot open quote file: /srv/bbs/QUOTES.TXT: No such file or directory"},
      {Step::kOpenConfig, Fault(kPermissionDenied, "PITHYDAY.CFG", EACCES),
       "pithyday: cannot open configuration file: PITHYDAY.CFG: Permission denied"},
      {Step::kOpenConfig, Fault(kPermissionDenied, "PITHYDAY.CFG"),
       "pithyday: cannot open configuration file: PITHYDAY.CFG: Permission denied"},
      {Step::kReadQuoteLine, Fault(kDeviceIoError, "", EIO),
       "pithyday: cannot read quote file: QUOTES.TXT: Input/output error"},
      {Step::kAppendQuoteLine, Fault(kOutOfTextSpace),
       "pithyday: a quote is longer than 32767 bytes in quote file: QUOTES.TXT: Out of string space"},
      {Step::kTrimQuote, Fault(kIllegalCall),
       "pithyday: quote 4 is empty in quote file: QUOTES.TXT: Illegal function call"},
      {Step::kOpenTargetList, Fault(kFileNotFound, "PITHYDAY.FIL", ENOENT),
       "pithyday: cannot open target list: PITHYDAY.FIL: No such file or directory"},
      {Step::kOpenSource, Fault(kFileNotFound, "NEWS\x1B[2J.SRC", ENOENT),
       "pithyday: cannot open source file: NEWS?[2J.SRC: No such file or directory"},
      {Step::kOpenSource, Fault(kBadFileName), "pithyday: cannot open source file: (no name): Bad file name"},
      {Step::kCreateDestination, Fault(kPathNotFound, "NODIR/B.TXT", ENOENT),
       "pithyday: cannot create destination file: NODIR/B.TXT: No such file or directory"},
      {Step::kCreateDestination,
       Fault::Described(kPathFileAccessError, "Destination A.TXT is the source file itself"),
       "pithyday: Destination A.TXT is the source file itself"},
      {Step::kCopyLine, Fault(kDiskFull, "", ENOSPC),
       "pithyday: cannot write destination file: B.TXT: No space left on device"},
      {Step::kCloseDestination, Fault(kDiskFull, "OLD.BBS", ENOSPC),
       "pithyday: cannot write destination file: OLD.BBS: No space left on device"},
      {Step::kShowTarget, Fault(kDeviceIoError, "CON", EPIPE),
       "pithyday: cannot write to the console: standard output: Broken pipe"},
      {Step::kOpenConsole, Fault(kDeviceUnavailable, "", EBADF),
       "pithyday: cannot use the console: standard output: Bad file descriptor"},
      {Step::kDebugWord, Fault(kIllegalCall),
       "pithyday: fault raised by the DEBUG word: Illegal function call"},
      {Step::kDayOfYearLine, Fault(kOutOfTextSpace),
       "pithyday: cannot compose the quote block: Out of string space"},
      // Steps without words of their own are shown by their number.
      {Step::kFinalClose, Fault(kOverflow), "pithyday: Overflow at location 152"},
      {Step::kSourceEmptyEnd, Fault(kDiskFull, "NEWS.BBS", ENOSPC),
       "pithyday: NEWS.BBS: No space left on device at location 125"},
  };
  for (const auto& c : cases) {
    Fixture f;
    // Steps take their file from here: the quote path for quote steps, fields[1] for the source
    // (empty, hence "(no name)"), and fields[2] for the destination with its trailing blank
    // dropped; the sought number 4 names the empty quote.
    f.state.record.SetQuotePath("QUOTES.TXT");
    f.state.quoteNumberSought = 4;
    f.state.fields[1] = "";
    f.state.fields[2] = "B.TXT ";
    f.state.location = c.location;
    EXPECT_EQ(DiagnosticLine(f.state, c.fault), c.line);
  }
}

TEST(FatalReportTest, AFaultInsideTheReportEndsWithItsDescription) {
  Fixture f;
  // With every channel closed, reading the console's mode faults inside the report itself, and
  // that second fault's description stands just before the log line.
  f.state.channels.CloseAll();  // the console is gone: its mode cannot be read
  FakeScreen screen("n");
  EXPECT_EQ(ReportFatalError(f.state, Fault(kDiskFull), screen), kExitFault);
  ASSERT_GE(screen.lines.size(), 2u);
  EXPECT_EQ(screen.lines[screen.lines.size() - 2], "Bad file name or number");
}

}  // namespace
}  // namespace pithy
