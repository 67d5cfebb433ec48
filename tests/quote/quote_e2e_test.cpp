// pithyquote end to end: the built program run in a scratch directory, its
// output compared byte for byte, and what it writes used by the publisher
// and counted as reindexing counts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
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
  std::vector<std::string> argv = test::ProgramCommand(PITHYQUOTE_BIN, args);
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

// Whether the C1 controls of a name are "?" depends on the reader: the
// locale says whether standard error is read as UTF-8.
TEST(PithyquoteTest, TheLocaleDecidesHowANameIsShown) {
  Board board;
  const std::string name =
      "Q\x9b"
      "31mX";
  for (const auto& [locale, shown] : {std::pair<std::string, std::string>{"C.UTF-8", "Q?31mX"},
                                      std::pair<std::string, std::string>{"C", name}}) {
    SCOPED_TRACE(locale);
    ASSERT_EQ(setenv("LC_ALL", locale.c_str(), 1), 0);
    const Ran ran = Pithyquote(board, {"count", name});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "pithyquote: cannot read: " + shown + ": File not found\n");
  }
  ASSERT_EQ(setenv("LC_ALL", "C", 1), 0);
}

// Collections as Debian ships them, of our own writing.

// A fortune file whose first "%" line comes late: a long first quote (ASCII
// art, empty lines in it) and then forty excuses, each with an empty line
// between its title and its text. Read as a quote file, its "%" lines would
// be published inside merged quotes.
TEST(PithyquoteTest, AFortuneFileIsKnownByASeparatorAnywhere) {
  std::string art;
  for (int i = 0; i < 800; ++i) art += (i % 10 == 9 ? "" : std::string(40, '#') + " art line") + "\n";
  std::string collection = art;
  std::string expected;
  for (int i = 1; i <= 40; ++i) {
    const std::string n = std::to_string(i);
    collection += "%\nExcuse #" + n + ":\n\nreason " + n + "\n";
    expected += "Excuse #" + n + ":\r\n \r\nreason " + n + "\r\n\r\n";
  }
  Board board;
  board.Write("excuses", collection);
  const Ran ran = Pithyquote(board, {"import", "excuses"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, expected);
  EXPECT_EQ(ran.err,
            "pithyquote: excuses: 41 quotes in, 40 out, read as fortune\n"
            "pithyquote: 41 quotes in, 40 out\n"
            "pithyquote: left out: 1 longer than 32767 bytes\n");
  // As a quote file, on request: the separators are the quotes' lines, and
  // check tells them.
  const Ran asQuotes = Pithyquote(board, {"import", "--from", "quotes", "excuses"}, "QUOTES.TXT");
  EXPECT_EQ(asQuotes.status, 0);
  const Ran check = Pithyquote(board, {"check", "QUOTES.TXT"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out.rfind("QUOTES.TXT:11: \"%\" alone in quote 2: a fortune file's separator", 0), 0u)
      << check.out;
  EXPECT_NE(check.out.find("QUOTES.TXT: 30 more \"%\" lines in quotes not shown\n"), std::string::npos)
      << check.out;
}

// The index strfile makes beside a fortune file, as a glob picks it up: told
// by its header, passed over with a line, and the exit status says so.
TEST(PithyquoteTest, InputsThatAreNotCollectionsArePassedOver) {
  Board board;
  board.Write("fortunes", "One.\n%\nTwo.\n%\nThree.\n");
  std::string dat("\0\0\0\2\0\0\0\3\0\0\0\x07\0\0\0\x05\0\0\0\0%\0\0\0", 24);
  for (const char offset : {'\0', '\x07', '\x0C', '\x13'}) dat += std::string("\0\0\0", 3) + offset;
  board.Write("fortunes.dat", dat);
  board.Write("utf16", std::string("\xFF\xFE"
                                   "A\0B\0\n\0",
                                   8));
  board.Write("controls", "\x01\x02\x03\x04 a binary file of sorts\n");
  std::filesystem::create_directory(board.Path("more"));
  const Ran ran = Pithyquote(board, {"import", "fortunes", "fortunes.dat", "utf16", "controls", "more"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out, "One.\r\n\r\nTwo.\r\n\r\nThree.\r\n\r\n");
  EXPECT_EQ(
      ran.err,
      "pithyquote: more: passed over: a directory (-r reads the files in it)\n"
      "pithyquote: fortunes: 3 quotes in, 3 out, read as fortune\n"
      "pithyquote: fortunes.dat: passed over: the index that strfile makes of a fortune file (.dat), not "
      "quotes\n"
      "pithyquote: utf16: passed over: not text: it holds 3 NUL bytes\n"
      "pithyquote: controls: passed over: not text: 4 of its 28 bytes are control bytes that text does "
      "not hold\n"
      "pithyquote: 3 quotes in, 3 out\n"
      "pithyquote: 4 files passed over\n");
}

// -r reads a directory as fortune's own directories are laid out: files in
// name order, directories in them too; the .dat indexes, the .u8 links and
// hidden files are left out without a word.
TEST(PithyquoteTest, ADirectoryIsReadWithR) {
  Board board;
  namespace fs = std::filesystem;
  fs::create_directories(board.Path("fortunes/de"));
  board.Write("fortunes/zippy", "Zippy.\n%\n");
  board.Write("fortunes/art", "Art.\n%\n");
  board.Write("fortunes/art.dat", std::string(24, '\0'));
  fs::create_symlink("art", board.Path("fortunes/art.u8"));
  board.Write("fortunes/.hidden", "Hidden.\n%\n");
  board.Write("fortunes/de/witze", "Witz.\n%\n");
  const Ran ran = Pithyquote(board, {"import", "-r", "fortunes/"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "Art.\r\n\r\nWitz.\r\n\r\nZippy.\r\n\r\n");
  EXPECT_EQ(ran.err,
            "pithyquote: fortunes/art: 1 quote in, 1 out, read as fortune\n"
            "pithyquote: fortunes/de/witze: 1 quote in, 1 out, read as fortune\n"
            "pithyquote: fortunes/zippy: 1 quote in, 1 out, read as fortune\n"
            "pithyquote: 3 quotes in, 3 out\n");
  // A link named on the command line is followed.
  const Ran link = Pithyquote(board, {"import", "fortunes/art.u8"});
  EXPECT_EQ(link.out, "Art.\r\n\r\n");
}

// Quotes in a script code page 437 lacks are not published as rows of "?".
TEST(PithyquoteTest, ACyrillicCollection) {
  Board board;
  board.Write("ru",
              "\xD0\x9C\xD0\xB8\xD1\x80.\n"
              "\t\t-- \xD0\x9B. \xD0\xA2\xD0\xBE\xD0\xBB\xD1\x81\xD1\x82\xD0\xBE\xD0\xB9\n%\n"
              "\xD0\x94\xD0\xB0\n%\n"
              "Pi = 3.14 (\xCF\x80)\n%\n");
  const Ran ran = Pithyquote(board, {"import", "ru"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "Pi = 3.14 (\xE3)\r\n\r\n");
  EXPECT_EQ(ran.err,
            "pithyquote: ru: 3 quotes in, 1 out, read as fortune\n"
            "pithyquote: 3 quotes in, 1 out\n"
            "pithyquote: left out: 2 with characters that code page 437 lacks\n");
  const Ran kept = Pithyquote(board, {"import", "--keep-unconvertible", "ru"});
  EXPECT_EQ(kept.out, "???.\r\n                -- ?. ???????\r\n\r\n??\r\n\r\nPi = 3.14 (\xE3)\r\n\r\n");
  EXPECT_EQ(kept.err,
            "pithyquote: ru: 3 quotes in, 3 out, read as fortune\n"
            "pithyquote: 3 quotes in, 3 out\n"
            "pithyquote: warning: 13 characters with no likeness in code page 437 written as \"?\"\n");
  // Half of a quote's letters may go: the second quote is all "?".
  const Ran half = Pithyquote(board, {"import", "--max-unconvertible", "50", "ru"});
  EXPECT_EQ(half.out, "Pi = 3.14 (\xE3)\r\n\r\n");
}

// Past what random mode draws from: a warning, and --limit.
TEST(PithyquoteTest, FortyThousandQuotes) {
  std::string collection;
  std::string all;
  for (int i = 1; i <= 40000; ++i) {
    collection += "Quote " + std::to_string(i) + "\n%\n";
    all += "Quote " + std::to_string(i) + "\r\n\r\n";
  }
  Board board;
  board.Write("many", collection);
  const Ran ran = Pithyquote(board, {"import", "many"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, all);
  EXPECT_EQ(ran.err,
            "pithyquote: many: 40000 quotes in, 40000 out, read as fortune\n"
            "pithyquote: 40000 quotes in, 40000 out\n"
            "pithyquote: warning: random mode draws from the first 32767 quotes only: 7233 are never drawn "
            "(--limit 32767 writes no more)\n");
  const Ran limited = Pithyquote(board, {"import", "--limit", "32767", "many"});
  EXPECT_EQ(limited.status, 0);
  EXPECT_EQ(limited.out, all.substr(0, all.find("Quote 32768\r\n")));
  EXPECT_EQ(limited.err,
            "pithyquote: many: 40000 quotes in, 32767 out, read as fortune\n"
            "pithyquote: 40000 quotes in, 32767 out\n"
            "pithyquote: left out: 7233 past the limit of 32767\n");
}

// --fit: what fits the screen around the marker of a source, with the six
// lines the publisher adds; the publisher's screen is then 25 lines.
TEST(PithyquoteTest, QuotesFitTheScreenAroundTheMarker) {
  Board board;
  board.Write("WELCOME.SRC",
              "Welcome to the board\r\n\r\nToday's quote:\r\n\r\n[QUOTE]\r\n\r\nPress a key\r\n");
  std::string thirteen;
  std::string fourteen;
  for (int i = 1; i <= 13; ++i) thirteen += "line " + std::to_string(i) + "\n";
  fourteen = thirteen + "line 14\n";
  const std::string wide(81, 'w');
  board.Write("collection",
              thirteen + "%\n" + fourteen + "%\n" + wide + "\n%\n" + std::string(80, 'v') + "\n");
  const Ran ran = Pithyquote(
      board, {"import", "--fit", "25x80", "--fit-source", "WELCOME.SRC", "--marker", "[QUOTE]", "collection"},
      "QUOTES.TXT");
  EXPECT_EQ(ran.status, 0);
  std::string expected;
  for (int i = 1; i <= 13; ++i) expected += "line " + std::to_string(i) + "\r\n";
  expected += "\r\n" + std::string(80, 'v') + "\r\n\r\n";
  EXPECT_EQ(board.Read("QUOTES.TXT"), expected);
  EXPECT_EQ(ran.err,
            "pithyquote: --fit 25x80: quotes of at most 13 lines of 80 columns (6 lines after the quote, 4 "
            "above the marker and 2 below it)\n"
            "pithyquote: collection: 4 quotes in, 2 out, read as fortune\n"
            "pithyquote: 4 quotes in, 2 out\n"
            "pithyquote: left out: 1 with more than 13 lines, 1 with a line wider than 80 columns\n");

  // The publisher with the date and the day information on, credit style 0.
  ConfigRecord record = BoardConfig('S', 0);
  record.SetIncludeDate("Y");
  record.SetIncludeDayInfo("Y");
  board.WriteConfig(record);
  board.Write("PITHYDAY.FIL", "WELCOME.SRC,WELCOME.BBS,[QUOTE],0\r\n");
  const Outcome out = board.Run({});
  EXPECT_EQ(out.status, 0) << out.screen;
  const std::string screen = board.Read("WELCOME.BBS");
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25) << screen;
  EXPECT_EQ(screen.rfind("Welcome to the board\r\n\r\nToday's quote:\r\n\r\nline 1\r\n", 0), 0u) << screen;

  // Without a source: the block's lines alone; a screen with no room.
  const Ran alone = Pithyquote(board, {"import", "--fit", "20x80", "--block-lines", "0", "collection"});
  EXPECT_EQ(alone.err.substr(0, alone.err.find('\n') + 1),
            "pithyquote: --fit 20x80: quotes of at most 20 lines of 80 columns (0 lines after the quote)\n");
  const Ran none = Pithyquote(board, {"import", "--fit", "12x80", "--fit-source", "WELCOME.SRC", "--marker",
                                      "[QUOTE]", "collection"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(
      none.err,
      "pithyquote: --fit 12x80 leaves no line for a quote: 6 lines after the quote, 4 above the marker and "
      "2 below it\nTry 'pithyquote --help'.\n");
  const Ran missing = Pithyquote(board, {"import", "--fit", "25x80", "--fit-source", "WELCOME.SRC",
                                         "--marker", "[QUOTE ]", "collection"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "pithyquote: no line of WELCOME.SRC holds the marker '[QUOTE ]'\nTry 'pithyquote --help'.\n");
}

// Lines no quote can hold: counted and left out, however long, in memory
// that does not grow with them; a bare CR parts two words.
TEST(PithyquoteTest, VeryLongLinesAndBareCRs) {
  Board board;
  board.Write("long", std::string(1048577, 'x') + "\n%\n" + std::string(1048576, 'y') +
                          "\n%\na bare CR\rin the middle\n");
  const Ran ran = Pithyquote(board, {"import", "long"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "a bare CR in the middle\r\n\r\n");
  EXPECT_EQ(ran.err,
            "pithyquote: long: 3 quotes in, 1 out, read as fortune\n"
            "pithyquote: 3 quotes in, 1 out\n"
            "pithyquote: left out: 2 longer than 32767 bytes\n");
}

// check: what import would have mended, with line numbers, a finding shown
// ten times and then counted, and the stored quote count.
TEST(PithyquoteTest, CheckTellsWhatImportWouldHaveMended) {
  Board board;
  std::string bytes = "Fine.\r\n\r\nA\r\n%\r\nB\r\n\r\nTab\there\r\n\r\n" + std::string(81, 'w') +
                      "\r\n\r\nOne\r\nTwo\r\nThree\r\n\r\n";
  for (int i = 0; i < 12; ++i) bytes += "Bell\a\r\n\r\n";
  board.Write("QUOTES.TXT", bytes);
  const Ran ran = Pithyquote(board, {"check", "--max-width", "80", "--max-lines=2", "QUOTES.TXT"});
  EXPECT_EQ(ran.status, 1);
  std::string report =
      "QUOTES.TXT:4: \"%\" alone in quote 2: a fortune file's separator, published as part of the quote "
      "(import reads such a file as fortune)\n"
      "QUOTES.TXT:3: quote 2 has 3 lines, more than 2\n"
      "QUOTES.TXT:7: control byte 9 at column 4 in quote 3: not shown as a character (import leaves such "
      "bytes "
      "out)\n"
      "QUOTES.TXT:9: line of 81 columns in quote 4, wider than 80\n"
      "QUOTES.TXT:11: quote 5 has 3 lines, more than 2\n";
  for (int i = 0; i < 9; ++i) {
    report += "QUOTES.TXT:" + std::to_string(15 + 2 * i) + ": control byte 7 at column 5 in quote " +
              std::to_string(6 + i) + ": not shown as a character (import leaves such bytes out)\n";
  }
  report +=
      "QUOTES.TXT: 3 more lines with control bytes not shown\n"
      "QUOTES.TXT: 17 complete quotes\n";
  EXPECT_EQ(ran.out, report);
}

TEST(PithyquoteTest, CheckComparesTheStoredQuoteCount) {
  Board board;
  board.Write("QUOTES.TXT", "A\r\n\r\nB\r\n\r\nC\r\n\r\nD\r\n\r\nE\r\n\r\n");
  ConfigRecord record = BoardConfig('R', 0);
  record.SetQuoteCount(10);
  board.WriteConfig(record);
  // PITHYDAY.CFG in the current directory; no FILE: the quote file it names.
  const Ran due = Pithyquote(board, {"check"});
  EXPECT_EQ(due.status, 1);
  EXPECT_EQ(due.out,
            "QUOTES.TXT: 5 complete quotes\n"
            "QUOTES.TXT: QuoteCount in PITHYDAY.CFG is 10, but the file has 5 complete quotes and reindexing "
            "would store 5: reindexing is due (pithyset reindex)\n");
  record.SetQuoteCount(5);
  board.WriteConfig(record);
  const Ran current = Pithyquote(board, {"check", "QUOTES.TXT"});
  EXPECT_EQ(current.status, 0);
  EXPECT_EQ(current.out,
            "QUOTES.TXT: 5 complete quotes\n"
            "QUOTES.TXT: QuoteCount in PITHYDAY.CFG is 5, as reindexing stores it\n");
  // --config from elsewhere, checking another file.
  board.Write("OTHER.TXT", "X\r\n\r\n");
  const Ran other = Pithyquote(board, {"check", "--config", "PITHYDAY.CFG", "OTHER.TXT"});
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.out,
            "OTHER.TXT: 1 complete quote\n"
            "PITHYDAY.CFG: its quote file QUOTES.TXT was not checked: QuoteCount not compared\n");
}

}  // namespace
}  // namespace pithy::e2e
