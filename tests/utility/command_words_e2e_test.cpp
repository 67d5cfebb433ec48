// pithyset's command words as a script meets them: the built program run
// without a terminal in a scratch board directory, judged by its exit
// status, the bytes of its standard output and error, and the bytes of
// PITHYDAY.CFG.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/program_command.h"
#include "tests/support/test_support.h"
#include "tests/utility/terminal_harness.h"

#ifndef PITHYSET_PATH
#error "PITHYSET_PATH must name the built pithyset"
#endif

// The process's own environment; Pithyset copies from it every variable that no setting replaces.
extern char** environ;

namespace harness {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using pithy::test::DefaultRecordBytes;
using pithy::test::PatternRecord;
using pithy::test::ScratchDirectory;
using pithy::test::WithQuoteCount;

// The result of one run of pithyset. status stays -1 when the spawn fails, when the run is killed
// at its limit, or when it ends by a signal rather than an exit.
struct Ran {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs pithyset in the directory with the arguments, standard input empty
// and no controlling terminal, as from cron; the settings ("NAME=VALUE")
// take the place of the environment's own. A run that has not ended after
// the limit is killed, and its status is -1.
Ran Pithyset(const std::string& dir, const std::vector<std::string>& args,
             const std::vector<std::string>& settings = {},
             std::chrono::seconds limit = std::chrono::seconds(60)) {
  // Settings go first, then each inherited variable whose name no setting has. For example,
  // settings {"LC_ALL=C"} over an environment of LC_ALL=en_US.UTF-8 and HOME=/h give LC_ALL=C and
  // HOME=/h.
  std::vector<std::string> environment = settings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view variable(*e);
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& setting) {
      // Names are compared up to the first '='. A string with no '=' is compared whole, because
      // find gives npos and substr then keeps everything.
      return variable.substr(0, variable.find('=')) == setting.substr(0, setting.find('='));
    });
    if (!replaced) environment.emplace_back(variable);
  }
  // These pointers point into the strings of environment, which outlives the spawn below; the
  // array ends with the null that posix_spawn needs.
  std::vector<char*> cenv;
  for (std::string& variable : environment) cenv.push_back(variable.data());
  cenv.push_back(nullptr);
  // Output and error go to files in a scratch directory, not to pipes. The parent reads nothing
  // until the child has ended, so a child that writes a lot can never block on a full pipe while
  // the loop below polls.
  const ScratchDirectory capture;
  // argv[0] is passed as the path to posix_spawn, which does not search PATH, so ProgramCommand's
  // first word must name the program itself.
  std::vector<std::string> argv = pithy::test::ProgramCommand(PITHYSET_PATH, args);
  std::vector<char*> cargv;
  for (std::string& arg : argv) cargv.push_back(arg.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so any key read meets end of file at once instead of waiting.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, capture.Path("out").c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, capture.Path("err").c_str(), O_WRONLY | O_CREAT, 0600);
  // The child changes into the board directory before exec, so the program finds a relative
  // PITHYDAY.CFG in that directory.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // With POSIX_SPAWN_SETSID the child leads a new session with no controlling terminal, as under
  // cron. Its pid is also its process group id, which is why kill(-pid) below reaches everything
  // it started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // spawned is an error number, 0 on success; the file actions and attributes are needed only for
  // this call and are destroyed just after it.
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  Ran ran;
  // A failed spawn returns at once: status -1 and empty output, with nothing to wait for.
  if (spawned != 0) return ran;
  int wstatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // waitpid with WNOHANG returns 0 while the child runs, so the loop polls about every 10 ms until
  // the child ends.
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    // Past the deadline the kill is sent again on each poll until waitpid sees the end. A killed
    // child did not exit, so status becomes -1.
    if (std::chrono::steady_clock::now() >= deadline) kill(-pid, SIGKILL);
    usleep(10000);
  }
  ran.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  // Both files are read only after the child has ended, so they hold everything it wrote.
  ran.out = capture.Read("out");
  ran.err = capture.Read("err");
  return ran;
}

// Pattern records here hold a valid mode, R; the rest of their bytes are the
// pattern's.
const pithy::test::PatternValues kRandomMode{.quoteMode = 'R'};

// The "name = value" lines of show, by name.
std::map<std::string, std::string> ShownFields(const std::string& out) {
  // Each line that holds " = " adds an entry: the text before the first " = " is the name, the
  // rest is the value. "IncludeDayInfo = " gives an empty value, and a repeated name keeps its
  // last value.
  std::map<std::string, std::string> fields;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    const std::size_t equals = line.find(" = ");
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 3);
    // A last line without a newline is still read; npos ends the loop after it.
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return fields;
}

// Each test gets a fresh scratch board directory, board_. Run, Config, HasConfig and Listing all
// work in it.
class CommandWordsTest : public ::testing::Test {
 protected:
  Ran Run(const std::vector<std::string>& args) const { return Pithyset(board_.path(), args); }
  std::string Config() const { return board_.Read("PITHYDAY.CFG"); }
  bool HasConfig() const { return board_.Exists("PITHYDAY.CFG"); }
  // Names in the board directory.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    // The names are sorted so that a comparison with an expected listing does not depend on the
    // directory's order.
    for (const auto& entry : fs::directory_iterator(board_.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The line set writes when it makes a new PITHYDAY.CFG in the board.
  std::string NewConfigLine() const {
    // canonical gives the full path with links resolved, which is the form the expected line uses
    // for the board directory.
    return "pithyset: new PITHYDAY.CFG in " + fs::canonical(board_.path()).string() +
           ", from the default record\n";
  }

  ScratchDirectory board_;
};

TEST_F(CommandWordsTest, HelpAndVersionNeedNoConfiguration) {
  const Ran version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // PITHY_VERSION must expand to a string literal, which is joined to the ones around it.
  EXPECT_EQ(version.out, "pithyset " PITHY_VERSION "\n");
  EXPECT_EQ(version.err, "");
  for (const char* help : {"--help", "-h"}) {
    const Ran ran = Run({help});
    EXPECT_EQ(ran.status, 0) << help;
    // rfind with position 0 checks a prefix: the usage text must begin with these two lines.
    EXPECT_EQ(ran.out.rfind("Usage: pithyset\n       pithyset show\n", 0), 0u) << ran.out;
    EXPECT_EQ(ran.err, "");
  }
  const Ran unknown = Run({"shwo"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "pithyset: unknown word 'shwo'; usage: pithyset [show | set NAME=VALUE... | reindex | check | "
            "--help | --version]\n");
  // None of these words leaves anything in the board, not even an empty PITHYDAY.CFG.
  EXPECT_TRUE(Listing().empty());
}

// Each value set on a board without PITHYDAY.CFG: what set answers, and the
// line show then prints. A refusal leaves no file behind.
TEST_F(CommandWordsTest, FieldsAndValues) {
  // 18 bytes of "/srv/board/quotes/", plus 18 q's, plus ".txt" make 40, the most the field holds;
  // the 41-byte case adds one "x".
  const std::string path40 = "/srv/board/quotes/" + std::string(18, 'q') + ".txt";
  ASSERT_EQ(path40.size(), 40u);
  const struct {
    std::string assignment;
    int status;
    std::string err;
    std::string shown;  // the field's line of show after a good value
  } cases[] = {
      {"QuotePath=QUOTES.TXT", 0, "", "QuotePath = QUOTES.TXT"},
      {"QuotePath=" + path40, 0, "", "QuotePath = " + path40},
      {"QuotePath= My Quotes.txt ", 0, "", "QuotePath = My Quotes.txt"},
      {"QuotePath=" + path40 + "x", 1, "pithyset: QuotePath: 41 bytes, more than the 40 the field holds\n",
       ""},
      {"QuotePath=a\nb", 1, "pithyset: QuotePath: control characters cannot be stored\n", ""},
      {"quotemode=r", 0, "", "QuoteMode = R"},
      {"QUOTEMODE=S", 0, "", "QuoteMode = S"},
      {"QuoteMode=random", 1, "pithyset: QuoteMode: \"random\": R (random) or S (sequential) wanted\n", ""},
      {"QuoteMode=x", 1, "pithyset: QuoteMode: \"x\": R (random) or S (sequential) wanted\n", ""},
      {"LastQuote=-5", 0, "", "LastQuote = -5"},
      {"LastQuote=41.5", 0, "", "LastQuote = 42"},
      {"LastQuote=five", 1, "pithyset: LastQuote: \"five\" is not a number\n", ""},
      {"LastQuote=99999999999", 1,
       "pithyset: LastQuote: \"99999999999\" does not fit the field: -2147483648 to 2147483647\n", ""},
      {"IncludeDate=n", 0, "", "IncludeDate = n"},
      {"includedate=y", 0, "", "IncludeDate = y"},
      {"IncludeCalendar=yes", 1, "pithyset: IncludeCalendar: \"yes\": one character wanted, Y or N\n", ""},
      {"IncludeDayInfo=", 0, "", "IncludeDayInfo = "},
      {"QuoteCount=5", 1,
       "pithyset: QuoteCount: cannot be set: pithyset reindex counts the quotes and stores the count\n", ""},
      {"Signature=DEAD F000", 1,
       "pithyset: Signature: cannot be set: it is written when the record is created\n", ""},
      {"Colour=blue", 1,
       "pithyset: Colour: no such field; the fields that can be set are QuotePath, QuoteMode, LastQuote, "
       "IncludeDate, IncludeCalendar, IncludeDayInfo\n",
       ""},
      {"QuotePath", 1, "pithyset: QuotePath: NAME=VALUE wanted\n", ""},
  };
  // The cases show what set does to a value. Blanks around a path are dropped, field names match
  // without regard to case, the mode is stored in upper case while switches keep their case, and
  // 41.5 is stored as 42.
  for (const auto& c : cases) {
    // Each case starts without a file, so every accepted value must also produce the line that
    // tells of a new configuration.
    fs::remove(board_.Path("PITHYDAY.CFG"));
    const Ran set = Run({"set", c.assignment});
    EXPECT_EQ(set.status, c.status) << c.assignment;
    EXPECT_EQ(set.err, c.status == 0 ? NewConfigLine() : c.err) << c.assignment;
    EXPECT_EQ(set.out, "") << c.assignment;
    if (c.status != 0) {
      EXPECT_FALSE(HasConfig()) << c.assignment;
      continue;
    }
    const Ran show = Run({"show"});
    EXPECT_EQ(show.status, 0);
    // A newline is put in front and required after, so the whole line must match. The first line
    // of show can match too, and a longer line can never match by its prefix alone.
    EXPECT_NE(("\n" + show.out).find("\n" + c.shown + "\n"), std::string::npos) << c.assignment << "\n"
                                                                                << show.out;
  }
}

// set says so when it makes a new configuration, with the directory's full
// path: a script that forgot its cd must not leave one behind unnoticed.
TEST_F(CommandWordsTest, SetTellsOfANewConfiguration) {
  const struct {
    const char* name;
    // 159 is one whole record and 158 is one byte short of it; each length is made from the front
    // of the default record.
    int length;  // of PITHYDAY.CFG before; -1: none
    std::string err;
  } cases[] = {
      {"no file", -1, "new"},
      {"an empty file, as a publisher's run leaves it", 0, "new"},
      {"a whole record", 159, ""},
      {"a file of another length", 158,
       "pithyset: warning: PITHYDAY.CFG was 158 bytes long, not one record: the default record takes its "
       "place\n"},
  };
  for (const auto& c : cases) {
    fs::remove(board_.Path("PITHYDAY.CFG"));
    if (c.length >= 0) board_.Write("PITHYDAY.CFG", DefaultRecordBytes().substr(0, c.length));
    const Ran set = Run({"set", "QuoteMode=R"});
    EXPECT_EQ(set.status, 0) << c.name;
    // "new" in the table stands for NewConfigLine(); a whole record that already exists brings no
    // line at all.
    EXPECT_EQ(set.err, c.err == "new" ? NewConfigLine() : c.err) << c.name;
    // Byte 46 of the record holds QuoteMode.
    EXPECT_EQ(Config()[46], 'R') << c.name;
  }
  // Refused values make nothing, so nothing is said of a new file.
  fs::remove(board_.Path("PITHYDAY.CFG"));
  // The value is refused before any file is made, so standard error holds only the refusal.
  EXPECT_EQ(Run({"set", "QuoteMode=x"}).err,
            "pithyset: QuoteMode: \"x\": R (random) or S (sequential) wanted\n");
}

TEST_F(CommandWordsTest, ShowPrintsTheDefaultRecord) {
  board_.Write("PITHYDAY.CFG", DefaultRecordBytes());
  const Ran show = Run({"show"});
  EXPECT_EQ(show.status, 0);
  EXPECT_EQ(show.out,
            "Signature = DEAD F000\n"
            "QuotePath = C:\\RBBS\\PITHYDAY.QUO\n"
            "QuoteCount = 0\n"
            "QuoteMode = S\n"
            "LastQuote = 0\n"
            "IncludeDate = Y\n"
            "IncludeCalendar = Y\n"
            "IncludeDayInfo = Y\n");
  EXPECT_EQ(show.err, "");
}

TEST_F(CommandWordsTest, ShowWithoutAWholeRecord) {
  const Ran missing = Run({"show"});
  // show does not create the file; it fails with status 1, as it does for a file of the wrong
  // length below.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "pithyset: PITHYDAY.CFG: no such file here; pithyset set or the setup screen creates it\n");
  EXPECT_EQ(missing.out, "");
  EXPECT_FALSE(HasConfig());
  board_.Write("PITHYDAY.CFG", DefaultRecordBytes().substr(0, 158));
  const Ran shortFile = Run({"show"});
  EXPECT_EQ(shortFile.status, 1);
  EXPECT_EQ(shortFile.err,
            "pithyset: PITHYDAY.CFG: 158 bytes, not the one record of 159 that pithyday reads\n");
  EXPECT_EQ(shortFile.out, "");
}

// What show prints, set takes back: a second board set from the first one's
// show lines ends with the same bytes.
TEST_F(CommandWordsTest, SetThenShowRoundTrips) {
  // The values push at the edges: UTF-8 and '^' in the path, a lowercase mode, the largest 32-bit
  // LastQuote, an empty switch, and a switch of '^'.
  const Ran set = Run({"set", "QuotePath=D:\\My Quotes\\caf\xC3\xA9^.txt", "QuoteMode=s",
                       "LastQuote=2147483647", "IncludeDate=y", "IncludeCalendar=", "IncludeDayInfo=^"});
  ASSERT_EQ(set.status, 0) << set.err;
  const Ran show = Run({"show"});
  ASSERT_EQ(show.status, 0);
  const std::map<std::string, std::string> fields = ShownFields(show.out);
  ASSERT_EQ(fields.size(), 8u) << show.out;
  std::vector<std::string> args = {"set"};
  for (const auto& [name, value] : fields) {
    // Signature and QuoteCount are skipped because set refuses both, as FieldsAndValues shows.
    if (name != "Signature" && name != "QuoteCount") args.push_back(name + "=" + value);
  }
  const ScratchDirectory second;
  const Ran again = Pithyset(second.path(), args);
  ASSERT_EQ(again.status, 0) << again.err;
  // Byte equality covers the fields that were not set too, so both boards must have started from
  // the same record.
  EXPECT_EQ(second.Read("PITHYDAY.CFG"), Config());
  EXPECT_EQ(Pithyset(second.path(), {"show"}).out, show.out);
}

// The same answers given to the setup screen and to set leave the same
// bytes, from no file and from a record with bytes of every kind.
TEST_F(CommandWordsTest, SetWritesWhatTheSetupScreenWrites) {
  // "2" opens the setup screen, then each field's choice is followed by its entry; "9" then "y"
  // saves, and the last "5" leaves the menu.
  const std::string keys =
      "2\r"
      "1\r  D:\\BOARD\\QUOTES.TXT  \r"
      "2\rr\r"
      "3\r-5\r"
      "4\rn\r"
      "5\rQ\r"
      "6\r\r"
      "9\ry\r"
      "5\r";
  const std::vector<std::string> assignments = {"set",
                                                "QuotePath=  D:\\BOARD\\QUOTES.TXT  ",
                                                "QuoteMode=r",
                                                "LastQuote=-5",
                                                "IncludeDate=n",
                                                "IncludeCalendar=Q",
                                                "IncludeDayInfo="};
  // The comparison runs twice: once from no file, once from a pattern record with bytes of every
  // kind.
  for (const bool haveFile : {false, true}) {
    const ScratchDirectory screenBoard;
    const ScratchDirectory wordBoard;
    if (haveFile) {
      screenBoard.Write("PITHYDAY.CFG", PatternRecord("QUOTES.TXT", kRandomMode));
      wordBoard.Write("PITHYDAY.CFG", PatternRecord("QUOTES.TXT", kRandomMode));
    }
    {
      TerminalHarness terminal(Launch{PITHYSET_PATH, {}, screenBoard.path(), {}, {}});
      // Waiting for the prompt and then for the border's stars keeps the space from arriving too
      // early and being thrown away.
      ASSERT_TRUE(terminal.WaitForText(22, 1, "Press any key", 5s)) << terminal.ScreenText();
      // Keys that come before the border are thrown away: wait for its stars.
      ASSERT_TRUE(terminal.WaitFor(
          [](const TerminalHarness& t) { return t.RowText(1).find('*') != std::string::npos; }, 5s));
      terminal.Send(" ");
      ASSERT_TRUE(terminal.WaitFor(
          [](const TerminalHarness& t) {
            // The menu is ready for keys when the cursor sits at row 15, column 34, just after its
            // prompt.
            return t.TextAt(2, 20, 9) == "Main Menu" && t.Cursor() == std::make_pair(15, 34);
          },
          5s))
          << terminal.ScreenText();
      terminal.Send(keys);
      ASSERT_EQ(terminal.WaitExit(5s), 0) << terminal.ScreenText();
    }
    const Ran set = Pithyset(wordBoard.path(), assignments);
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string screenBytes = screenBoard.Read("PITHYDAY.CFG");
    ASSERT_EQ(screenBytes.size(), 159u);
    EXPECT_EQ(wordBoard.Read("PITHYDAY.CFG"), screenBytes) << "from " << (haveFile ? "a record" : "no file");
  }
}

// The record is replaced whole: a new file, renamed over the old one with
// its permission bits, and nothing left beside it.
TEST_F(CommandWordsTest, SetReplacesTheFileInOneStep) {
  board_.Write("PITHYDAY.CFG", PatternRecord("QUOTES.TXT", kRandomMode));
  // An unusual mode, 0640, shows that the replacement takes the old file's permission bits.
  ASSERT_EQ(chmod(board_.Path("PITHYDAY.CFG").c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(stat(board_.Path("PITHYDAY.CFG").c_str(), &before), 0);
  const Ran set = Run({"set", "LastQuote=3"});
  ASSERT_EQ(set.status, 0) << set.err;
  struct stat after {};
  ASSERT_EQ(stat(board_.Path("PITHYDAY.CFG").c_str(), &after), 0);
  // A new inode shows that a new file took the old one's name, not that the old file was rewritten
  // in place.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // Nothing is left beside the record after the replacement.
  EXPECT_EQ(Listing(), std::vector<std::string>{"PITHYDAY.CFG"});
  std::string expected = PatternRecord("QUOTES.TXT", kRandomMode);
  // LastQuote takes bytes 152 to 155, least significant byte first, so 3 is 03 00 00 00; every
  // other byte of the pattern record stays as it was.
  expected.replace(152, 4, std::string("\x03\0\0\0", 4));
  EXPECT_EQ(Config(), expected);
}

// While a publisher holds PITHYDAY.CFG, set is kept out as the setup screen
// is; show, a plain reader, is not.
TEST_F(CommandWordsTest, APublisherHoldingTheFileKeepsSetOut) {
  const std::string before = PatternRecord("QUOTES.TXT", kRandomMode);
  board_.Write("PITHYDAY.CFG", before);
  {
    // publisher keeps PITHYDAY.CFG open with Sharing::kDenyWrite until this block ends.
    const auto publisher = platform::PosixFileSystem().Open(
        board_.Path("PITHYDAY.CFG"), platform::Access::kRecord, platform::Sharing::kDenyWrite);
    const Ran set = Run({"set", "QuoteMode=S"});
    EXPECT_EQ(set.status, 2);
    // The refusal ends with status 2 and leaves the record and the directory unchanged.
    EXPECT_EQ(set.err, "pithyset: set: PITHYDAY.CFG: Permission denied\n");
    EXPECT_EQ(Config(), before);
    EXPECT_EQ(Listing(), std::vector<std::string>{"PITHYDAY.CFG"});
    EXPECT_EQ(Run({"show"}).status, 0);
  }
  // With the file released, the same set succeeds.
  EXPECT_EQ(Run({"set", "QuoteMode=S"}).status, 0);
  EXPECT_EQ(Config()[46], 'S');
}

// PITHYDAY.CFG and the quote file are read only as regular files: a FIFO in
// their place is refused at once, where it held the word for ever.
TEST_F(CommandWordsTest, FilesThatAreNotRegularAreRefused) {
  // The record names Q.FIFO as its quote file, so reindex reaches the FIFO when it stands in that
  // file's place.
  const std::string record = PatternRecord("Q.FIFO", kRandomMode);
  const struct {
    std::vector<std::string> args;
    std::string fifo;
    std::string err;
  } cases[] = {
      {{"show"}, "PITHYDAY.CFG", "pithyset: show: PITHYDAY.CFG is not a regular file (a FIFO)\n"},
      {{"set", "QuoteMode=S"},
       "PITHYDAY.CFG",
       "pithyset: set: PITHYDAY.CFG is not a regular file (a FIFO)\n"},
      {{"reindex"}, "PITHYDAY.CFG", "pithyset: reindex: PITHYDAY.CFG is not a regular file (a FIFO)\n"},
      {{"reindex"}, "Q.FIFO", "pithyset: reindex: Q.FIFO is not a regular file (a FIFO)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " with " + c.fifo);
    fs::remove(board_.Path("PITHYDAY.CFG"));
    fs::remove(board_.Path("Q.FIFO"));
    // When the FIFO takes the quote file's place, a real record is written first so that reindex
    // gets as far as the quote file.
    if (c.fifo != "PITHYDAY.CFG") board_.Write("PITHYDAY.CFG", record);
    ASSERT_EQ(mkfifo(board_.Path(c.fifo).c_str(), 0644), 0);
    // The shorter limit means a run stuck opening the FIFO is killed, giving status -1; the
    // message on the next line names that case.
    const Ran ran = Pithyset(board_.path(), c.args, {}, std::chrono::seconds(20));
    EXPECT_EQ(ran.status, 2) << "-1: did not end by itself";
    EXPECT_EQ(ran.err, c.err);
    EXPECT_EQ(ran.out, "");
    if (c.fifo != "PITHYDAY.CFG") {
      // A FIFO in the quote file's place must leave the record as it was written.
      EXPECT_EQ(Config(), record);
    }
  }
}

TEST_F(CommandWordsTest, ReindexPrintsTheCountAndStoresIt) {
  std::string manyEmptyLines;
  // 40000 empty lines, more than the 32767 that the count stops at in the last case.
  for (int i = 0; i < 40000; ++i) manyEmptyLines += "\r\n";
  const struct {
    std::string quotes;
    long stored;
    std::string out;
  } cases[] = {
      {"A\r\n\r\nB\r\n\r\n", 2, "2\n"},
      {"", 1, "1\n"},
      {"A\r\n\r\n\r\nB", 3, "3\n"},
      {manyEmptyLines, 32767,
       "32767\nThe quote file holds more than 32767 quotes: random mode will choose among the first 32767 of "
       "them.\n"},
  };
  const std::string before = PatternRecord("QUOTES.TXT", kRandomMode);
  for (const auto& c : cases) {
    board_.Write("PITHYDAY.CFG", before);
    board_.Write("QUOTES.TXT", c.quotes);
    const Ran ran = Run({"reindex"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, c.out);
    EXPECT_EQ(ran.err, "");
    // WithQuoteCount gives the record before the run with only its count changed, so any other
    // changed byte fails this check.
    EXPECT_EQ(Config(), WithQuoteCount(before, c.stored)) << c.stored;
  }
}

TEST_F(CommandWordsTest, ReindexWithoutARecordOrAQuoteFile) {
  const Ran missing = Run({"reindex"});
  EXPECT_EQ(missing.status, 1);
  // Without a record, reindex fails with status 1 and creates no file.
  EXPECT_EQ(missing.err,
            "pithyset: PITHYDAY.CFG is missing or shorter than one record: nothing was counted.\n");
  EXPECT_EQ(missing.out, "");
  EXPECT_FALSE(HasConfig());

  const std::string before = PatternRecord("MISSING.QUO", kRandomMode);
  board_.Write("PITHYDAY.CFG", before);
  const Ran noQuotes = Run({"reindex"});
  // A missing quote file gives status 2, and the record is left untouched.
  EXPECT_EQ(noQuotes.status, 2);
  EXPECT_EQ(noQuotes.err, "pithyset: reindex: MISSING.QUO: File not found\n");
  EXPECT_EQ(noQuotes.out, "");
  EXPECT_EQ(Config(), before);
}

TEST_F(CommandWordsTest, CheckPrintsEachResult) {
  // The probe file starts with content, to show that check leaves it empty.
  board_.Write("ZZYZY.HAT", "left from before");
  const Ran ran = Run({"check"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "probe file ZZYZY.HAT: pass\ncommand interpreter: pass\nkeyboard lock lights: pass\n");
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(board_.Read("ZZYZY.HAT"), "");
  EXPECT_FALSE(HasConfig());

  fs::remove(board_.Path("ZZYZY.HAT"));
  // A directory named like the probe cannot be used as the probe, so that one check fails and
  // status is 1, while the other checks still run and pass.
  fs::create_directory(board_.Path("ZZYZY.HAT"));
  const Ran blocked = Run({"check"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.out,
            "probe file ZZYZY.HAT: fail: Path/File access error: ZZYZY.HAT\ncommand interpreter: pass\n"
            "keyboard lock lights: pass\n");
}

// Names, words and values that come back in a line show their control bytes
// as "?"; in a UTF-8 locale the C1 controls too (0x9B begins a sequence as
// ESC [ does), while a name in UTF-8 stays as it is.
TEST_F(CommandWordsTest, ControlBytesOfNamesAndWordsAreShownAsQuestionMarks) {
  std::string record = PatternRecord("QUOTES.TXT", kRandomMode);
  // The path holds ü and ß in UTF-8, then byte 0x9B and "1m": 14 bytes, padded with blanks to the
  // field's 40.
  const std::string path = "Gr\303\274\303\237e\2331m.TXT";
  record.replace(4, 40, path + std::string(40 - path.size(), ' '));
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* locale;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"unknown word",
       {"sh\x1b[2Jow"},
       "C",
       2,
       "",
       "pithyset: unknown word 'sh?[2Jow'; usage: pithyset [show | set NAME=VALUE... | reindex | check | "
       "--help | --version]\n"},
      {"unknown field",
       {"set", "\x1b]0;owned\x07=1"},
       "C",
       1,
       "",
       "pithyset: ?]0;owned?: no such field; the fields that can be set are QuotePath, QuoteMode, LastQuote, "
       "IncludeDate, IncludeCalendar, IncludeDayInfo\n"},
      {"refused value, UTF-8",
       {"set", "QuoteMode=\2331m"},
       "C.UTF-8",
       1,
       "",
       "pithyset: QuoteMode: \"?1m\": R (random) or S (sequential) wanted\n"},
      {"refused value, code page 437",
       {"set", "QuoteMode=\2331m"},
       "C",
       1,
       "",
       "pithyset: QuoteMode: \"\2331m\": R (random) or S (sequential) wanted\n"},
      {"show, UTF-8", {"show"}, "C.UTF-8", 0, "QuotePath = Gr\303\274\303\237e?1m.TXT\n", ""},
      {"show, code page 437", {"show"}, "C", 0, "QuotePath = " + path + "\n", ""},
      {"a fault naming the quote file",
       {"reindex"},
       "C.UTF-8",
       2,
       "",
       "pithyset: reindex: Gr\303\274\303\237e?1m.TXT: File not found\n"},
  };
  for (const auto& c : cases) {
    board_.Write("PITHYDAY.CFG", record);
    // Each case sets LC_ALL, which replaces any inherited value, so the locale decides whether
    // 0x9B is shown as "?".
    const Ran ran = Pithyset(board_.path(), c.args, {std::string("LC_ALL=") + c.locale});
    EXPECT_EQ(ran.status, c.status) << c.what;
    if (c.args.front() == "show") {
      // show prints other lines too, so only the part of the output from "QuotePath = " onward is
      // compared, for the expected length.
      EXPECT_EQ(ran.out.substr(ran.out.find("QuotePath = "), c.out.size()), c.out) << c.what;
    } else {
      EXPECT_EQ(ran.out, c.out) << c.what;
    }
    EXPECT_EQ(ran.err, c.err) << c.what;
    // No case writes: refusals and faults leave the record, and show only reads it.
    EXPECT_EQ(Config(), record) << c.what;
  }
}

}  // namespace
}  // namespace harness
