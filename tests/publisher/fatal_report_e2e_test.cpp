// The fatal error report of the built publisher: its lines for faults at the
// steps that open and read files, and the key answer on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>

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
// was ready, as a log gets it: the line for the sysop first, and no key
// prompt, since no key can come. The line of figures is checked by its shape.
void ExpectReport(const std::string& screen, const std::string& logLine, int code,
                  const std::string& location, const std::string& description) {
  const auto lines = Lines(screen);
  ASSERT_EQ(lines.size(), 12u) << screen;
  EXPECT_EQ(lines[0], logLine);
  EXPECT_EQ(lines[1], "PITHYDAY: There has been an error while executing program ID:");
  EXPECT_EQ(lines[2], "          PITHYDAY.EXE    Error report:");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "Internal error number:  " + std::to_string(2 * code - 1) + " ");
  EXPECT_EQ(lines[5], "DEVICE REPORTING ERROR: Locus code 0 ");
  EXPECT_EQ(lines[6], "Error description:" + description);
  EXPECT_EQ(lines[7], "Suggested action: None");
  EXPECT_EQ(lines[8], "Error codes:");
  EXPECT_TRUE(
      std::regex_match(lines[9], std::regex("FF: [0-9]+ LOC: " + location +
                                            " C\\$: [0-9A-F]+:[0-9A-F]+ 0: [0-9]+ -1: [0-9]+ -2: [0-9]+ ")))
      << lines[9];
  EXPECT_EQ(lines[10], "c_file_info: 2  1 ");
  EXPECT_EQ(lines[11], "");
}

const std::string kNotAvailable = "Error description not available for this error";

TEST(FatalReportE2eTest, FaultsAtTheirSteps) {
  const struct {
    const char* name;
    std::string quotes;
    std::string targets;  // empty: no PITHYDAY.FIL
    std::int32_t lastQuote;
    std::string logLine;
    int code;
    const char* location;
    std::string description;
  } cases[] = {
      {"missing source", "Q.\r\n\r\n", "NEWS.SRC,NEWS.BBS,X\r\n", 0,
       "pithyday: cannot open source file: NEWS.SRC: No such file or directory", 53, "79",
       "Unable to open NEWS.SRC"},
      {"missing destination directory", "Q.\r\n\r\n", "A.TXT,NODIR/B.TXT,X\r\n", 0,
       "pithyday: cannot create destination file: NODIR/B.TXT: No such file or directory", 76, "7B",
       kNotAvailable},
      {"destination is a directory", "Q.\r\n\r\n", "A.TXT,.,X\r\n", 0,
       "pithyday: cannot create destination file: .: Is a directory", 75, "7B", kNotAvailable},
      {"missing PITHYDAY.FIL", "Q.\r\n\r\n", "", 0,
       "pithyday: cannot open target list: PITHYDAY.FIL: No such file or directory", 53, "70", kNotAvailable},
      {"empty quote chosen", "\r\nQ.\r\n\r\n", "A.TXT,B.TXT,X\r\n", 0,
       "pithyday: quote 1 is empty in quote file: QUOTES.TXT: Illegal function call", 5, "4D", kNotAvailable},
      {"empty target line", "Q.\r\n\r\n", "A.TXT,B.TXT,X\r\n\r\n", 0,
       "pithyday: cannot open source file: (no name): Bad file name", 64, "79", "Unable to open "},
      // The name's escape sequence reaches neither line as it is.
      {"source named with an escape sequence", "Q.\r\n\r\n", "MISSING\x1B[1;31m.SRC,NEWS.BBS,X\r\n", 0,
       "pithyday: cannot open source file: MISSING?[1;31m.SRC: No such file or directory", 53, "79",
       "Unable to open MISSING?[1;31m.SRC"},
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
    ExpectReport(out.screen, c.logLine, c.code, c.location, c.description);
  }
}

// The board's files must be regular files: a FIFO would hold the run (and
// the board's lock) until some program writes to it, and /dev/zero as the
// quote file would be searched for ever. Each is refused at the step that
// opens it; a run that hangs is ended by the test after 20 seconds.
TEST(FatalReportE2eTest, InputsThatAreNotRegularFilesAreRefused) {
  const struct {
    const char* name;
    std::string fifo;       // the name of the board's FIFO
    std::string quotePath;  // QuotePath
    std::string targets;
    std::string logLine;
    const char* location;
    std::string description;
  } cases[] = {
      {"configuration", "PITHYDAY.CFG", "QUOTES.TXT", "A.TXT,B.TXT,X\r\n",
       "pithyday: PITHYDAY.CFG is not a regular file (a FIFO)", "3",
       "PITHYDAY.CFG is not a regular file (a FIFO)"},
      {"quote file", "Q.FIFO", "Q.FIFO", "A.TXT,B.TXT,X\r\n",
       "pithyday: Q.FIFO is not a regular file (a FIFO)", "3C", "Q.FIFO is not a regular file (a FIFO)"},
      {"quote file /dev/zero", "", "/dev/zero", "A.TXT,B.TXT,X\r\n",
       "pithyday: /dev/zero is not a regular file (a character device)", "3C",
       "/dev/zero is not a regular file (a character device)"},
      {"target list", "PITHYDAY.FIL", "QUOTES.TXT", "",
       "pithyday: PITHYDAY.FIL is not a regular file (a FIFO)", "70",
       "PITHYDAY.FIL is not a regular file (a FIFO)"},
      {"source", "S.FIFO", "QUOTES.TXT", "A.TXT,B.TXT,X\r\nS.FIFO,C.TXT,X\r\n",
       "pithyday: S.FIFO is not a regular file (a FIFO)", "79", "Unable to open S.FIFO"},
      {"source /dev/zero", "", "QUOTES.TXT", "/dev/zero,C.TXT,X\r\n",
       "pithyday: /dev/zero is not a regular file (a character device)", "79", "Unable to open /dev/zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    ConfigRecord record = BoardConfig();
    record.SetQuotePath(c.quotePath);
    if (c.fifo != "PITHYDAY.CFG") board.WriteConfig(record);
    board.Write("QUOTES.TXT", "Q.\r\n\r\n");
    board.Write("A.TXT", "X\r\n");
    if (c.fifo != "PITHYDAY.FIL") board.Write("PITHYDAY.FIL", c.targets);
    if (!c.fifo.empty()) {
      ASSERT_EQ(mkfifo(board.Path(c.fifo).c_str(), 0644), 0);
    }
    const Outcome out = board.RunWithin({}, std::chrono::seconds(20));
    EXPECT_EQ(out.signal, 0) << "the run did not end by itself";
    EXPECT_EQ(out.status, 2);
    ExpectReport(out.screen, c.logLine, kPathFileAccessError, c.location, c.description);
    if (c.name == std::string("source")) {
      EXPECT_EQ(board.Read("B.TXT").substr(0, 4), "Q.\r\n") << "the target before";
    }
    EXPECT_FALSE(board.Exists("C.TXT"));
  }
}

// /dev/null is read as an empty file wherever the board names it.
TEST(FatalReportE2eTest, DevNullIsAnEmptyInput) {
  Board board;
  board.WriteConfig(BoardConfig());
  board.Write("QUOTES.TXT", "Q.\r\n\r\n");
  board.Write("PITHYDAY.FIL", "/dev/null,B.TXT,X\r\n");
  Outcome out = board.Run({});
  EXPECT_EQ(out.status, 1) << out.screen;
  EXPECT_NE(out.console.find("File /dev/null is 0 bytes long! Terminating!\r\n"), std::string::npos)
      << out.console;
  EXPECT_EQ(board.Read("B.TXT"), "");

  ConfigRecord record = BoardConfig();
  record.SetQuotePath("/dev/null");
  board.WriteConfig(record);
  out = board.Run({});
  EXPECT_EQ(out.status, 1) << out.screen;
  EXPECT_NE(out.console.find("No complete quote numbered 1 in /dev/null"), std::string::npos) << out.console;
}

TEST(FatalReportE2eTest, MissingQuoteFileAndTheDebugWord) {
  Board board;
  board.WriteConfig(BoardConfig());
  Outcome out = board.Run({});
  ExpectReport(out.screen, "pithyday: cannot open quote file: QUOTES.TXT: No such file or directory", 53,
               "3C", kNotAvailable);
  EXPECT_EQ(board.ReadConfig().LastQuote(), 1) << "the advance is on disk before the search";
  out = board.Run({"debug"});
  ExpectReport(out.screen, "pithyday: fault raised by the DEBUG word: Illegal function call", 5, "2",
               kNotAvailable);
  EXPECT_EQ(out.status, 2);
}

// A standard output that cannot be written; a closed one is /dev/null by
// the time the console is opened.
TEST(FatalReportE2eTest, ConsoleNeverReadyGivesTheWarnings) {
  Board board;
  RunOptions options;
  options.console = ConsoleKind::kReadOnly;
  const Outcome out = board.RunWith(options);
  const auto lines = Lines(out.screen);
  ASSERT_EQ(lines.size(), 18u) << out.screen;
  EXPECT_EQ(lines[0], "pithyday: cannot use the console: standard output: Bad file descriptor");
  EXPECT_EQ(lines[4], "Internal error number:  135 ");
  EXPECT_NE(lines[9].find("LOC: 1 "), std::string::npos);
  const std::vector<std::string> warnings(lines.begin() + 10, lines.end());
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
// for a key: "y" adds the fault's description, another key does not. When
// the report is done, the line that says what failed in plain words stands
// below it, and stays.
TEST(FatalReportE2eTest, TheKeyAnswerOnATerminal) {
  using namespace std::chrono_literals;
  const std::string cause = "pithyday: fault raised by the DEBUG word: Illegal function call";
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
    EXPECT_EQ(terminal.Output().find(cause), std::string::npos) << "not before the report ends";
    terminal.Send(c.key);
    EXPECT_EQ(terminal.WaitExit(5s), 2) << c.key;
    terminal.Settle(100ms, 1s);
    EXPECT_EQ(terminal.TextAt(13, 1, 21) == "Illegal function call", c.described) << terminal.ScreenText();
    const int below = c.described ? 14 : 13;
    EXPECT_EQ(terminal.RowText(below), cause + std::string(80 - cause.size(), ' ')) << terminal.ScreenText();
    EXPECT_EQ(terminal.RowText(below + 1), std::string(80, ' ')) << terminal.ScreenText();
  }
}

// The sysop who runs the board's job by hand and meets a missing quote file
// reads the cause under the report, with the file's name.
TEST(FatalReportE2eTest, TheCauseBelowTheReportOnATerminal) {
  using namespace std::chrono_literals;
  Board board;
  ConfigRecord record = BoardConfig();
  record.SetQuotePath("NOPE.TXT");
  board.WriteConfig(record);
  harness::TerminalHarness terminal({PITHYDAY_BIN, {}, board.dir(), {}, {}});
  ASSERT_TRUE(terminal.WaitForText(12, 1, "PRESS Y for a description of the error", 5s))
      << terminal.ScreenText();
  EXPECT_EQ(terminal.TextAt(4, 1, 28), "Internal error number:  105 ");
  terminal.Send("n");
  EXPECT_EQ(terminal.WaitExit(5s), 2);
  terminal.Settle(100ms, 1s);
  const std::string cause = "pithyday: cannot open quote file: NOPE.TXT: No such file or directory";
  EXPECT_EQ(terminal.RowText(13), cause + std::string(80 - cause.size(), ' ')) << terminal.ScreenText();
  // The terminal is given back as it was: the cursor on the line after it.
  EXPECT_EQ(terminal.Cursor(), std::make_pair(14, 1));
}

// Starts pithyday in the board without waiting for it; its standard output
// and error go to OUT and ERR there.
pid_t StartPublisher(const Board& board) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, board.Path("OUT").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, board.Path("ERR").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, board.dir().c_str());
  std::vector<std::string> argv = test::ProgramCommand(PITHYDAY_BIN);
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Another program truncating the quote file while the search runs through
// it: the read fault at the search's read location, never a short search
// that publishes some other quote. The file is cut ahead of the reading or
// behind it, many times.
TEST(FatalReportE2eTest, AQuoteFileTruncatedDuringTheSearchIsAReadFault) {
  const test::LargeQuoteFile quotes = test::MakeLargeQuoteFile();
  std::mt19937 random(17);
  int faults = 0;
  for (int run = 0; run < 16; ++run) {
    Board board;
    board.WriteConfig(BoardConfig('s', static_cast<std::int32_t>(quotes.quotes)));
    board.Write("QUOTES.TXT", quotes.bytes);
    board.Write("A.TXT", "X\r\n");
    board.Write("PITHYDAY.FIL", "A.TXT,B.TXT,X\r\n");
    const pid_t pid = StartPublisher(board);
    ASSERT_GT(pid, 0);
    int status = 0;
    if (test::CutDuringScan(pid, board.Path("QUOTES.TXT"), random,
                            [&] { return waitpid(pid, &status, WNOHANG) != 0; })) {
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 0) {
      EXPECT_NE(board.Read("OUT").find("Its second line."), std::string::npos) << "done before the cut";
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 2) << board.Read("OUT");
    ExpectReport(board.Read("ERR"), "pithyday: cannot read quote file: QUOTES.TXT: Device I/O error", 57,
                 "48", kNotAvailable);
    ++faults;
  }
  EXPECT_GT(faults, 0) << "no run was caught in its search";
}

}  // namespace
}  // namespace pithy::e2e
