// The fatal error report of the built publisher: its lines for faults at the
// steps that open and read files, and the key answer on a terminal.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/publisher/run_publisher.h"
#include "tests/utility/terminal_harness.h"

namespace pithy::e2e {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The report for a fault of the code at the location, in a run whose console
// was ready; the line of figures is checked by its shape.
void ExpectReport(const std::string& screen, int code, const std::string& location,
                  const std::string& description) {
  const auto lines = Lines(screen);
  ASSERT_EQ(lines.size(), 12u) << screen;
  EXPECT_EQ(lines[0], "PITHYDAY: There has been an error while executing program ID:");
  EXPECT_EQ(lines[1], "          PITHYDAY.EXE    Error report:");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Internal error number:  " + std::to_string(2 * code - 1) + " ");
  EXPECT_EQ(lines[4], "DEVICE REPORTING ERROR: Locus code 0 ");
  EXPECT_EQ(lines[5], "Error description:" + description);
  EXPECT_EQ(lines[6], "Suggested action: None");
  EXPECT_EQ(lines[7], "Error codes:");
  EXPECT_TRUE(
      std::regex_match(lines[8], std::regex("FF: [0-9]+ LOC: " + location +
                                            " C\\$: [0-9A-F]+:[0-9A-F]+ 0: [0-9]+ -1: [0-9]+ -2: [0-9]+ ")))
      << lines[8];
  EXPECT_EQ(lines[9], "c_file_info: 2  1 ");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], "PRESS Y for a description of the error, any other key to exit...");
}

const std::string kNotAvailable = "Error description not available for this error";

TEST(FatalReportE2eTest, FaultsAtTheirSteps) {
  const struct {
    const char* name;
    std::string quotes;
    std::string targets;  // empty: no PITHYDAY.FIL
    std::int32_t lastQuote;
    int code;
    const char* location;
    std::string description;
  } cases[] = {
      {"missing source", "Q.\r\n\r\n", "NEWS.SRC,NEWS.BBS,X\r\n", 0, 53, "79", "Unable to open NEWS.SRC"},
      {"missing destination directory", "Q.\r\n\r\n", "A.TXT,NODIR/B.TXT,X\r\n", 0, 76, "7B", kNotAvailable},
      {"missing PITHYDAY.FIL", "Q.\r\n\r\n", "", 0, 53, "70", kNotAvailable},
      {"empty quote chosen", "\r\nQ.\r\n\r\n", "A.TXT,B.TXT,X\r\n", 0, 5, "4D", kNotAvailable},
      {"empty target line", "Q.\r\n\r\n", "A.TXT,B.TXT,X\r\n\r\n", 0, 64, "79", "Unable to open "},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(BoardConfig('S', c.lastQuote));
    board.Write("QUOTES.TXT", c.quotes);
    board.Write("A.TXT", "X\r\n");
    if (!c.targets.empty()) board.Write("PITHYDAY.FIL", c.targets);
    const Outcome out = board.Run({});
    SCOPED_TRACE(c.name);
    EXPECT_EQ(out.status, 2);
    ExpectReport(out.screen, c.code, c.location, c.description);
  }
}

TEST(FatalReportE2eTest, MissingQuoteFileAndTheDebugWord) {
  Board board;
  board.WriteConfig(BoardConfig());
  Outcome out = board.Run({});
  ExpectReport(out.screen, 53, "3C", kNotAvailable);
  EXPECT_EQ(board.ReadConfig().LastQuote(), 1) << "the advance is on disk before the search";
  out = board.Run({"debug"});
  ExpectReport(out.screen, 5, "2", kNotAvailable);
  EXPECT_EQ(out.status, 2);
}

TEST(FatalReportE2eTest, ConsoleNeverReadyGivesTheWarnings) {
  Board board;
  const Outcome out = board.RunWithoutConsole({});
  const auto lines = Lines(out.screen);
  ASSERT_EQ(lines.size(), 17u) << out.screen;
  EXPECT_EQ(lines[3], "Internal error number:  135 ");
  EXPECT_NE(lines[8].find("LOC: 1 "), std::string::npos);
  const std::vector<std::string> warnings(lines.begin() + 9, lines.end());
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "WARNING: ABNORMAL RESULT FROM ACCESSING DOS!",
                          "WARNING: UNABLE TO REDIRECT OUTPUT!",
                          "WARNING: UNABLE TO OPEN FILE: CON",
                          "WARNING: SHARING VIOLATION",
                          "WARNING: C_FILE_INFO FAILED!",
                          "UNABLE TO CONTINUE",
                          "",
                          "RECOMMENDED ACTION: CHECK CONFIG.SYS, FILES MUST BE 15 OR GREATER!",
                      }));
  EXPECT_EQ(out.status, 2);
  EXPECT_FALSE(board.Exists("PITHYDAY.CFG"));
}

// On a terminal the report is drawn from the top of a cleared screen and waits
// for a key: "y" adds the fault's description, another key does not.
TEST(FatalReportE2eTest, TheKeyAnswerOnATerminal) {
  using namespace std::chrono_literals;
  const struct {
    const char* key;
    bool described;
  } cases[] = {{"y", true}, {"n", false}, {"\x1b[A", false}};
  for (const auto& c : cases) {
    Board board;
    harness::TerminalHarness terminal({PITHYDAY_BIN, {"DEBUG"}, board.dir(), {}, {}});
    ASSERT_TRUE(terminal.WaitForText(12, 1, "PRESS Y for a description of the error", 5s))
        << terminal.ScreenText();
    const std::string title = "PITHYDAY: There has been an error while executing program ID:";
    EXPECT_EQ(terminal.RowText(1).substr(0, title.size()), title);
    EXPECT_EQ(terminal.RowText(10), "c_file_info: 2  1 " + std::string(62, ' '));
    terminal.Send(c.key);
    EXPECT_EQ(terminal.WaitExit(5s), 2) << c.key;
    terminal.Settle(100ms, 1s);
    EXPECT_EQ(terminal.TextAt(13, 1, 21) == "Illegal function call", c.described) << terminal.ScreenText();
  }
}

}  // namespace
}  // namespace pithy::e2e
