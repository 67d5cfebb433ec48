/*
 * Drives RunQuoteTool through an in-memory file system and checks its exit status, standard output
 * and standard error byte for byte. Each test gives its files as a map of name to content, runs
 * one command line through RunTool, and compares the three fields of Ran. The cases cover help and
 * version, usage errors, unreadable files, the masking of control bytes in names, import options,
 * and check and count with their limits. Statuses 0, 1 and 2 are kQuoteExitDone, kQuoteExitFound
 * and kQuoteExitError.
 */
#include "quote/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

struct Ran {
  int status;
  std::string out;
  std::string err;
};

// Each call gets a fresh file system, so no run sees another's files; the output file is opened as
// CON, and what was written to it comes back from fs.console as out.
Ran RunTool(const std::vector<std::string>& args, const std::map<std::string, std::string>& files = {},
            bool utf8Reader = false) {
  platform::MemoryFileSystem fs;
  fs.files = files;
  auto out = fs.Open("CON", platform::Access::kOutput);
  std::ostringstream err;
  const int status = RunQuoteTool(args, fs, *out, err, utf8Reader);
  return {status, fs.console, err.str()};
}

TEST(CommandLineTest, HelpAndVersion) {
  for (const char* word : {"--help", "-h"}) {
    const Ran ran = RunTool({word});
    EXPECT_EQ(ran.status, 0);
    // rfind at position 0 only tests that the help starts with this line; the rest of the help
    // text is not compared.
    EXPECT_EQ(ran.out.rfind("Usage: pithyquote import [OPTION]... FILE... > QUOTES.TXT\n", 0), 0u);
    EXPECT_EQ(ran.err, "");
  }
  const Ran version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pithyquote " PITHY_VERSION "\n");
}

TEST(CommandLineTest, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* what;
  } cases[] = {
      {{}, "no command given"},
      {{"export", "X"}, "unknown command 'export'"},
      {{"import"}, "import needs at least one FILE"},
      {{"import", "--from", "strfile", "X"}, "--from takes fortune, lines or quotes, not 'strfile'"},
      {{"import", "--max-lines", "0", "X"}, "option --max-lines needs a number from 1 to 1000000, not '0'"},
      {{"import", "--wrap=7x", "X"}, "option --wrap needs a number from 1 to 1000000, not '7x'"},
      {{"import", "--max-width"}, "option --max-width needs a value"},
      {{"import", "--quiet", "X"}, "unknown option '--quiet'"},
      {{"check"}, "check needs a FILE"},
      {{"count", "A", "B"}, "count needs exactly one FILE"},
  };
  for (const auto& c : cases) {
    // X, A and B all exist, so each failure here comes from the words alone and never from a
    // missing file.
    const Ran ran = RunTool(c.args, {{"X", "A\n"}, {"A", ""}, {"B", ""}});
    EXPECT_EQ(ran.status, 2) << c.what;
    EXPECT_EQ(ran.out, "") << c.what;
    // Every usage error has one shape: the message on its own line, then the hint to run --help.
    EXPECT_EQ(ran.err, std::string("pithyquote: ") + c.what + "\nTry 'pithyquote --help'.\n");
  }
}

// A file that cannot be read stops the run before anything is written.
TEST(CommandLineTest, AFileThatCannotBeReadIsNamed) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"import", "GOOD", "MISSING"}, {"check", "MISSING"}, {"count", "MISSING"}}) {
    // GOOD is readable and named first, yet out must stay empty, so import cannot have written
    // GOOD's quote before it failed on MISSING.
    const Ran ran = RunTool(args, {{"GOOD", "A\n%\n"}});
    EXPECT_EQ(ran.status, 2) << args[0];
    EXPECT_EQ(ran.out, "") << args[0];
    EXPECT_EQ(ran.err, "pithyquote: cannot read: MISSING: File not found\n") << args[0];
  }
}

// A name or word with control bytes cannot move the reader's cursor or start
// an escape sequence: they are "?"; for a reader of UTF-8 the C1 controls
// too (a lone 0x9B starts a sequence as ESC [ does), while its characters
// stay whole. For a code page 437 reader bytes above 127 are characters.
TEST(CommandLineTest, ControlBytesOfNamesAreShownAsQuestionMarks) {
  // In order: ESC is masked for either reader; a lone 0x9B is masked only for a UTF-8 reader; the
  // two bytes C2 9B, the UTF-8 form of that control, become a single "?"; and letters whose UTF-8
  // holds 0x9F as a continuation byte stay whole.
  const struct {
    std::string name;
    bool utf8Reader;
    std::string shown;
  } cases[] = {
      {"M\x1b[31mX", false, "M?[31mX"},
      {"M\x1b[31mX", true, "M?[31mX"},
      {"M\x9b"
       "31mX",
       false,
       "M\x9b"
       "31mX"},
      {"M\x9b"
       "31mX",
       true, "M?31mX"},
      {"M\xc2\x9b"
       "31mX",
       true, "M?31mX"},
      {"Gr\xc3\xbc\xc3\x9f"
       "e",
       true,
       "Gr\xc3\xbc\xc3\x9f"
       "e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // Each name passes through three paths that print it: the cannot-read diagnostic, the
    // unknown-command error, and the first line check prints for a readable file.
    const Ran missing = RunTool({"count", c.name}, {}, c.utf8Reader);
    EXPECT_EQ(missing.err, "pithyquote: cannot read: " + c.shown + ": File not found\n");
    const Ran unknown = RunTool({c.name}, {}, c.utf8Reader);
    EXPECT_EQ(unknown.err, "pithyquote: unknown command '" + c.shown + "'\nTry 'pithyquote --help'.\n");
    const Ran checked = RunTool({"check", c.name}, {{c.name, "A quote.\r\n\r\n"}}, c.utf8Reader);
    EXPECT_EQ(checked.out.rfind(c.shown + ":", 0), 0u) << checked.out;
  }
}

TEST(CommandLineTest, ImportOptionsReachTheImport) {
  // "--" ends the options, so "-C" is a file. Read as lines there are 3 quotes; wrapped at 4, "one
  // two" becomes two lines and "%" one, while "three four five" needs three lines, more than 2,
  // and is left out.
  const Ran ran = RunTool({"import", "--from=lines", "--wrap", "4", "--max-lines=2", "--", "-C"},
                          {{"-C", "one two\n%\nthree four five\n"}});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "one\r\ntwo\r\n\r\n%\r\n\r\n");
  EXPECT_EQ(ran.err,
            "pithyquote: -C: 3 quotes in, 2 out, read as lines\n"
            "pithyquote: 3 quotes in, 2 out\n"
            "pithyquote: left out: 1 with more than 2 lines\n");
}

TEST(CommandLineTest, CheckAndCount) {
  // BAD's second quote, B, has no line end and no empty line after it.
  const std::map<std::string, std::string> files = {{"GOOD", "A\r\n\r\n"}, {"BAD", "A\r\n\r\nB"}};
  const Ran good = RunTool({"check", "GOOD"}, files);
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, "GOOD: 1 complete quote\n");
  const Ran both = RunTool({"check", "BAD", "GOOD"}, files);
  // One file with a finding makes the whole run return 1, and the later GOOD is still reported.
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.out,
            "BAD:3: the last quote (quote 2) has no empty line after it: it is never published\n"
            "BAD: 1 complete quote\n"
            "GOOD: 1 complete quote\n");
  const Ran count = RunTool({"count", "BAD"}, files);
  EXPECT_EQ(count.status, 0);
  // count gives 2 where check found 1 complete quote: it counts the unfinished last one too.
  EXPECT_EQ(count.out, "2\n");
  EXPECT_EQ(count.err, "");

  // A PITHYDAY.CFG of another length is no configuration: unless it was
  // named, the check goes on without it.
  const Ran unasked = RunTool({"check", "GOOD"}, {{"GOOD", "A\r\n\r\n"}, {"PITHYDAY.CFG", "short"}});
  EXPECT_EQ(unasked.status, 0);
  EXPECT_EQ(unasked.out, "GOOD: 1 complete quote\n");
  const Ran named = RunTool({"check", "--config", "PITHYDAY.CFG", "GOOD"},
                            {{"GOOD", "A\r\n\r\n"}, {"PITHYDAY.CFG", "short"}});
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(named.out, "");
  EXPECT_EQ(named.err, "pithyquote: PITHYDAY.CFG is not a configuration of 159 bytes\n");

  std::string many;
  // 32768 quotes, one more than kRandomModeQuotes.
  for (int i = 0; i < 32768; ++i) many += "Q\r\n\r\n";
  const Ran past = RunTool({"count", "MANY"}, {{"MANY", many}});
  // Past the cap count still succeeds: it prints 32767 and only warns.
  EXPECT_EQ(past.status, 0);
  EXPECT_EQ(past.out, "32767\n");
  EXPECT_EQ(past.err,
            "pithyquote: warning: MANY holds 32768 quotes; reindexing stores 32767, and random mode chooses "
            "among the first 32767\n");
}

}  // namespace
}  // namespace pithy
