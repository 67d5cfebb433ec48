// The standard streams: a program started with any of them closed works as
// with /dev/null there, and a source or destination named CON is the console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

#include "tests/publisher/run_publisher.h"

#ifndef PITHYSET_BIN
#error "PITHYSET_BIN must name the built pithyset"
#endif
#ifndef PITHYQUOTE_BIN
#error "PITHYQUOTE_BIN must name the built pithyquote"
#endif

extern char** environ;

namespace pithy::e2e {
namespace {

const std::string kSource = "top\r\nMARK\r\nend\r\n";
const std::string kComplete = "top\r\nBe kind.\r\n\r\nend\r\n";

// A board of one quote whose first target gets the quote and whose second
// has no marker line, which makes a warning for standard error.
void SetUpBoard(const Board& board, const std::string& targets = "A.TXT,D1,MARK\r\nA.TXT,D2,NONE\r\n") {
  ConfigRecord record = BoardConfig();
  record.SetIncludeDate("N");
  record.SetIncludeDayInfo("N");
  board.WriteConfig(record);
  board.Write("QUOTES.TXT", "Be kind.\r\n\r\n");
  board.Write("A.TXT", kSource);
  board.Write("PITHYDAY.FIL", targets);
}

std::vector<std::string> Listing(const Board& board) { return board.NamesStartingWith(""); }

// Runs a program in the board with the standard descriptors given closed and
// the others on /dev/null; gives its exit status.
int RunClosed(const Board& board, const std::vector<std::string>& command, const std::vector<int>& closed) {
  std::vector<std::string> argv = test::ProgramCommand(command.front(), {command.begin() + 1, command.end()});
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) {
    if (std::find(closed.begin(), closed.end(), fd) != closed.end()) {
      posix_spawn_file_actions_addclose(&actions, fd);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  posix_spawn_file_actions_addchdir_np(&actions, board.dir().c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// `pithyday >&-` and the like: the run is the run with /dev/null there, and
// no file it opens receives what was meant for the console or the log.
TEST(StandardStreamsTest, APublisherStartedWithClosedDescriptorsPublishes) {
  const std::vector<std::vector<int>> cases = {{1}, {0, 1, 2}, {0}, {2}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    Board board;
    SetUpBoard(board);
    RunOptions options;
    options.closed = closed;
    options.closed.erase(std::remove(options.closed.begin(), options.closed.end(), 1), options.closed.end());
    const bool noConsole = std::find(closed.begin(), closed.end(), 1) != closed.end();
    if (noConsole) options.console = ConsoleKind::kClosed;
    const Outcome out = board.RunWith(options);
    EXPECT_EQ(out.status, 0) << out.screen;
    if (!noConsole) {
      EXPECT_NE(out.console.find("A.TXT >>> D2\r\n"), std::string::npos) << out.console;
    }
    EXPECT_EQ(board.Read("D1"), kComplete);
    EXPECT_EQ(board.Read("D2"), kSource);
    EXPECT_EQ(board.ReadConfig().LastQuote(), 1);
    EXPECT_EQ(board.Read("A.TXT"), kSource);
    EXPECT_EQ(board.Read("QUOTES.TXT"), "Be kind.\r\n\r\n");
    EXPECT_EQ(Listing(board),
              (std::vector<std::string>{"A.TXT", "D1", "D2", "PITHYDAY.CFG", "PITHYDAY.FIL", "QUOTES.TXT"}));
  }
}

// The utility's command words and pithyquote answer as with /dev/null on the
// closed descriptors.
TEST(StandardStreamsTest, TheOtherProgramsStartedWithClosedDescriptors) {
  const struct {
    std::vector<std::string> command;
    std::vector<int> closed;
  } cases[] = {
      {{PITHYSET_BIN, "reindex"}, {1}},
      {{PITHYSET_BIN, "reindex"}, {0, 1, 2}},
      {{PITHYSET_BIN, "show"}, {1}},
      {{PITHYQUOTE_BIN, "count", "QUOTES.TXT"}, {1}},
      {{PITHYQUOTE_BIN, "count", "QUOTES.TXT"}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command[1] + " " + ::testing::PrintToString(c.closed));
    Board board;
    SetUpBoard(board);
    EXPECT_EQ(RunClosed(board, c.command, c.closed), 0);
    const std::int16_t count = c.command[1] == "reindex" ? 1 : 0;
    EXPECT_EQ(board.ReadConfig().QuoteCount(), count);
    EXPECT_EQ(board.Read("QUOTES.TXT"), "Be kind.\r\n\r\n");
    EXPECT_EQ(Listing(board),
              (std::vector<std::string>{"A.TXT", "PITHYDAY.CFG", "PITHYDAY.FIL", "QUOTES.TXT"}));
  }
}

// A destination named CON, in any case of letters, is written to the
// console after the target's line; no file of that name is made.
TEST(StandardStreamsTest, ADestinationNamedConIsTheConsole) {
  for (const std::string name : {"CON", "con", "Con"}) {
    SCOPED_TRACE(name);
    Board board;
    SetUpBoard(board, "A.TXT," + name + ",MARK\r\nA.TXT,D1,MARK\r\n");
    const Outcome out = board.Run({});
    EXPECT_EQ(out.status, 0) << out.screen;
    const std::string expected = "A.TXT >>> " + name + "\r\n" + kComplete + "A.TXT >>> D1\r\n";
    ASSERT_GE(out.console.size(), expected.size()) << out.console;
    EXPECT_EQ(out.console.substr(out.console.size() - expected.size()), expected);
    EXPECT_EQ(board.Read("D1"), kComplete);
    EXPECT_EQ(Listing(board),
              (std::vector<std::string>{"A.TXT", "D1", "PITHYDAY.CFG", "PITHYDAY.FIL", "QUOTES.TXT"}));
    EXPECT_EQ(out.screen, "");
  }
}

// A source named CON is read from standard input; an empty one is a source
// of 0 bytes.
TEST(StandardStreamsTest, ASourceNamedConIsReadFromTheConsole) {
  Board board;
  SetUpBoard(board, "con,D1,MARK\r\n");
  RunOptions options;
  options.input = kSource;
  Outcome out = board.RunWith(options);
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(board.Read("D1"), kComplete);
  EXPECT_FALSE(board.Exists("con"));

  board.Write("PITHYDAY.FIL", "CON,D2,MARK\r\n");
  out = board.Run({});
  EXPECT_EQ(out.status, 1) << out.screen;
  const std::string stop = "CON >>> D2\r\nFile CON is 0 bytes long! Terminating!\r\n";
  ASSERT_GE(out.console.size(), stop.size()) << out.console;
  EXPECT_EQ(out.console.substr(out.console.size() - stop.size()), stop);
  EXPECT_EQ(board.Read("D2"), "");
}

}  // namespace
}  // namespace pithy::e2e
