// pithyquote end to end: the built program run in a scratch directory, its
// output compared byte for byte, and what it writes used by the publisher
// and counted as reindexing counts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/text_conventions.h"
#include "platform/file_system.h"
#include "platform/terminal.h"
#include "setup/reindex.h"
#include "tests/publisher/run_publisher.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/memory_terminal.h"

extern char** environ;

namespace pithy::e2e {
namespace {

struct Ran {
  int status = -1;
  std::string out;  // standard output, unless it went to a file of the board
  std::string err;
};

// Runs pithyquote in the board's directory. With intoFile, standard output
// goes to that file of the board, as a shell redirection would send it.
Ran Pithyquote(const Board& board, const std::vector<std::string>& args, const std::string& intoFile = "") {
  std::vector<std::string> argv = {PITHYQUOTE_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const std::string out = board.Path(intoFile.empty() ? ".pithyquote.out" : intoFile);
  const std::string err = board.Path(".pithyquote.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, board.dir().c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Ran ran;
  if (rc != 0) return ran;
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  ran.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (intoFile.empty()) ran.out = board.Read(".pithyquote.out");
  ran.err = board.Read(".pithyquote.err");
  std::remove(err.c_str());
  if (intoFile.empty()) std::remove(out.c_str());
  return ran;
}

// A collection in the fortune format, of our own writing, with what real
// collections hold: comments, an empty line inside a quote, tabs,
// overstrikes, UTF-8 punctuation and a character that code page 437 lacks.
const std::string kFortunes =
    "%% A small collection for the tests, in the fortune format.\n"
    "%% Lines like these two are comments, not quotes.\n"
    "A plain quote on one line.\n"
    "%\n"
    "\tA quote indented by a tab,\n"
    "with a tab\tinside.\n"
    "%\n"
    "First paragraph.\n"
    "\n"
    "Second paragraph, after an empty line.\n"
    "%\n"
    "This is _\bi_\bm_\bp_\bo_\br_\bt_\ba_\bn_\bt and B\bBO\bOL\bLD\bD.\a\n"
    "%\n"
    "\xE2\x80\x9C"
    "Curly quotes\xE2\x80\x9D \xE2\x80\x94 a dash\xE2\x80\xA6 and \xE2\x80\x98single\xE2\x80\x99 ones.\n"
    "%% a comment between quotes\n"
    "%\n"
    "Caf\xC3\xA9 au lait costs \xC2\xA3"
    "3\xC2\xBD at the \xC2\xAB"
    "Bistro\xC2\xBB.\n"
    "%\n"
    "A check mark \xE2\x9C\x93 has no likeness; a no-break\xC2\xA0space has.\n"
    "%\n"
    "Last quote, with M\xC3\xBCller\xE2\x80\x99s \xE2\x80\x9Cwords\xE2\x80\x9D\n"
    "\t\t\xE2\x80\x94 and an attribution.\n";

const std::string kLastQuote =
    "Last quote, with M\x81ller's \"words\"\r\n                - and an attribution.";

const std::string kQuotes =
    "A plain quote on one line.\r\n\r\n"
    "        A quote indented by a tab,\r\nwith a tab      inside.\r\n\r\n"
    "First paragraph.\r\n \r\nSecond paragraph, after an empty line.\r\n\r\n"
    "This is important and BOLD.\r\n\r\n"
    "\"Curly quotes\" - a dash... and 'single' ones.\r\n\r\n"
    "Caf\x82 au lait costs \x9C"
    "3\xAB at the \xAE"
    "Bistro\xAF.\r\n\r\n"
    "A check mark ? has no likeness; a no-break space has.\r\n\r\n" +
    kLastQuote + "\r\n\r\n";

const std::string kCheckMarkQuote = "A check mark ? has no likeness; a no-break space has.\r\n\r\n";

TEST(PithyquoteTest, AFortuneCollectionByteForByte) {
  Board board;
  board.Write("fortunes", kFortunes);
  // A quote that would show a "?" is left out, unless asked for.
  const Ran ran = Pithyquote(board, {"import", "fortunes"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  std::string shown = kQuotes;
  shown.erase(shown.find(kCheckMarkQuote), kCheckMarkQuote.size());
  EXPECT_EQ(ran.out, shown);
  EXPECT_EQ(ran.err,
            "pithyquote: fortunes: 8 quotes in, 7 out, read as fortune\n"
            "pithyquote: 8 quotes in, 7 out\n"
            "pithyquote: left out: 1 with characters that code page 437 lacks\n"
            "pithyquote: 10 characters transliterated\n");
  const Ran kept = Pithyquote(board, {"import", "--keep-unconvertible", "fortunes"});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out, kQuotes);
  EXPECT_EQ(kept.err,
            "pithyquote: fortunes: 8 quotes in, 8 out, read as fortune\n"
            "pithyquote: 8 quotes in, 8 out\n"
            "pithyquote: 11 characters transliterated\n"
            "pithyquote: warning: 1 character with no likeness in code page 437 written as \"?\"\n");
  // Read as a quote file, what came out comes out again unchanged.
  board.Write("QUOTES.TXT", kQuotes);
  const Ran again = Pithyquote(board, {"import", "--from", "quotes", "QUOTES.TXT"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, kQuotes);
  EXPECT_EQ(again.err,
            "pithyquote: QUOTES.TXT: 8 quotes in, 8 out, read as quotes\n"
            "pithyquote: 8 quotes in, 8 out\n");
}

TEST(PithyquoteTest, FiltersAndDuplicatesFromSeveralFiles) {
  Board board;
  board.Write("one", "Short.\n%\nA line that is rather longer than twenty columns.\n%\nA\nB\nC\n%\n");
  board.Write("two.txt", "Short.\r\n\r\nA\r\nB\r\n\r\n");
  const struct {
    std::vector<std::string> options;
    std::string out;
    std::string err;
  } cases[] = {
      {{},
       "Short.\r\n\r\nA line that is rather longer than twenty "
       "columns.\r\n\r\nA\r\nB\r\nC\r\n\r\nA\r\nB\r\n\r\n",
       "pithyquote: one: 3 quotes in, 3 out, read as fortune\n"
       "pithyquote: two.txt: 2 quotes in, 1 out, read as quotes\n"
       "pithyquote: 5 quotes in, 4 out\npithyquote: left out: 1 duplicate\n"},
      {{"--max-lines", "2", "--max-width=20"},
       "Short.\r\n\r\nA\r\nB\r\n\r\n",
       "pithyquote: one: 3 quotes in, 1 out, read as fortune\n"
       "pithyquote: two.txt: 2 quotes in, 1 out, read as quotes\n"
       "pithyquote: 5 quotes in, 2 out\n"
       "pithyquote: left out: 1 duplicate, 1 with more than 2 lines, 1 with a line wider than 20 columns\n"},
      {{"--wrap", "20", "--max-lines", "3"},
       "Short.\r\n\r\nA line that is\r\nrather longer than\r\ntwenty "
       "columns.\r\n\r\nA\r\nB\r\nC\r\n\r\nA\r\nB\r\n\r\n",
       "pithyquote: one: 3 quotes in, 3 out, read as fortune\n"
       "pithyquote: two.txt: 2 quotes in, 1 out, read as quotes\n"
       "pithyquote: 5 quotes in, 4 out\npithyquote: left out: 1 duplicate\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"one", "two.txt"});
    const Ran ran = Pithyquote(board, args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, c.out) << c.options.size();
    EXPECT_EQ(ran.err, c.err) << c.options.size();
  }
}

// Import, then the publisher publishes the last quote of what was written:
// every quote is ended by an empty line, the last one too.
TEST(PithyquoteTest, ThePublisherPublishesTheLastQuoteOfAnImport) {
  Board board;
  board.Write("fortunes", kFortunes);
  const Ran ran = Pithyquote(board, {"import", "--keep-unconvertible", "fortunes"}, "QUOTES.TXT");
  ASSERT_EQ(ran.status, 0) << ran.err;
  const Ran count = Pithyquote(board, {"count", "QUOTES.TXT"});
  EXPECT_EQ(count.out, "8\n");
  const Ran check = Pithyquote(board, {"check", "QUOTES.TXT"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, "QUOTES.TXT: 8 complete quotes\n");

  board.WriteConfig(BoardConfig('S', 7));
  board.Write("A.TXT", "top\r\nMARK\r\nend\r\n");
  board.Write("PITHYDAY.FIL", "A.TXT,B.TXT,MARK,0\r\n");
  const Outcome out = board.Run({});
  EXPECT_EQ(out.status, 0) << out.screen;
  const std::string shown =
      FormatItems({"Quote number:", 8L, "chosen(", "Sequential", ")... Searching for quote..."}) +
      "Quote:\r\n" + kLastQuote + "\r\n";
  EXPECT_NE(out.console.find(shown), std::string::npos) << out.console;
  EXPECT_EQ(board.Read("B.TXT").rfind("top\r\n" + kLastQuote + "\r\n", 0), 0u) << board.Read("B.TXT");
  EXPECT_EQ(board.ReadConfig().LastQuote(), 8);
}

// The count is what reindexing stores for the same file.
TEST(PithyquoteTest, CountIsWhatReindexingStores) {
  std::string many;
  for (int i = 0; i < 40000; ++i) many += "Q\r\n\r\n";
  const std::string files[] = {
      "",  "A\r\n\r\nB", "A\r\n\r\nB\r\n\r\n", "A\r\n\r\n\r\nB", "A\r\n\r\nB\r\n\r\n\r\n",
      "A", "A\n\nB\n\n", "A\r\nB\x1A\r\n\r\n", kQuotes,          many,
  };
  for (const std::string& bytes : files) {
    Board board;
    board.Write("QUOTES.TXT", bytes);
    const Ran ran = Pithyquote(board, {"count", "QUOTES.TXT"});
    EXPECT_EQ(ran.status, 0);

    platform::MemoryTerminalOutput screen;
    platform::ScriptedKeyboardInput keys;
    keys.Add("x");  // for the notice past 32767
    Console console(&screen, &keys, false);
    platform::MemoryFileSystem fs;
    ConfigRecord record = BoardConfig();
    fs.files["PITHYDAY.CFG"] = std::string(record.bytes.begin(), record.bytes.end());
    fs.files["QUOTES.TXT"] = bytes;
    Channels channels(fs);
    Utility utility{console, channels};
    Reindex(utility);
    EXPECT_EQ(ran.out, std::to_string(utility.record.QuoteCount()) + "\n") << bytes.substr(0, 40);
  }
}

TEST(PithyquoteTest, CheckTellsWhatThePublisherWouldTripOn) {
  Board board;
  board.Write("BAD.TXT",
              "\r\nA\r\n\r\n\r\nB\nC\r\n\r\nD\r\n\x1A"
              "E\r\n\r\n");
  const Ran ran = Pithyquote(board, {"check", "BAD.TXT"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out,
            "BAD.TXT:1: empty line at the start: quote 1 is empty, and choosing it ends in the fault report\n"
            "BAD.TXT:4: empty line after an empty line: quote 3 is empty, and choosing it ends in the fault "
            "report\n"
            "BAD.TXT:5: LF without CR: the publisher reads lines 5 to 6 as one line\n"
            "BAD.TXT:8: the last quote (quote 5) has no empty line after it: it is never published\n"
            "BAD.TXT: 5 bytes after the ^Z at byte 20 are never read\n"
            "BAD.TXT: 2 complete quotes\n");
  EXPECT_EQ(ran.err, "");
}

TEST(PithyquoteTest, HelpVersionAndErrors) {
  Board board;
  const Ran help = Pithyquote(board, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: pithyquote import", 0), 0u);
  const Ran version = Pithyquote(board, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pithyquote " PITHY_VERSION "\n");
  board.Write("SAME.TXT", "A\n%\n");
  const Ran same = Pithyquote(board, {"import", "SAME.TXT"}, "SAME.TXT");
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(same.err, "pithyquote: SAME.TXT is standard output too: write the quotes to another file\n");
  EXPECT_EQ(board.Read("SAME.TXT"), "");
  const Ran missing = Pithyquote(board, {"import", "NOSUCH"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "pithyquote: cannot read: NOSUCH: File not found\n");
}

}  // namespace
}  // namespace pithy::e2e
