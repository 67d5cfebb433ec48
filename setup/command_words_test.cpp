/*
 * Drives RunCommandWords through in-memory fakes of the file system, keyboard flags, command
 * interpreter and clock, and checks three things after each run: the exit status (0, 1 or 2), the
 * exact lines on out and err, and the bytes of PITHYDAY.CFG. Each case builds a Words fixture
 * whose Run empties both streams first, so that one fixture can run several words in turn. The
 * cases cover help and version, usage errors, the refusals and byte-exact edits of set, how show
 * renders a record, the count that reindex stores, the three stages of check, and the board's
 * lock, which only set and reindex take.
 */
#include "setup/command_words.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "common/config_record.h"
#include "tests/support/fake_command_interpreter.h"
#include "tests/support/fake_keyboard_flags.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

using test::DefaultRecordBytes;
using test::PatternRecord;

// Lock lights that a console refuses to set: they keep what they showed.
class StuckFlags final : public platform::KeyboardFlags {
 public:
  // Read always reports Caps Lock alone and Write drops every value, so the final all-off write of
  // LockLightStage is never seen and check reports that the lights did not go off.
  std::uint8_t Read() override { return platform::kCapsLockFlag; }
  void Write(std::uint8_t) override {}
};

struct Words {
  int Run(const std::vector<std::string>& words) {
    out.str("");
    err.str("");
    // utf8Reader is false and the lock wait is the fixture's own. The flags go in as a pointer, as
    // WordServices wants.
    WordServices services{fs, &flags, interpreter, clock, false, lockWait};
    return RunCommandWords(words, services, out, err);
  }
  // Tests ask HasConfig first wherever the file may be absent, because Config indexes files by
  // name.
  std::string& Config() { return fs.files[kConfigFileName]; }
  bool HasConfig() const { return fs.files.contains(kConfigFileName); }

  platform::MemoryFileSystem fs;
  // Starts where the menu's own test starts: Caps Lock, Insert and a shift key on.
  platform::FakeKeyboardFlags flags{0xC1};
  platform::FakeCommandInterpreter interpreter;
  platform::SteppingClock clock;
  // Seven seconds, so the busy-lock line reads "after 7 seconds" and each recorded lock request
  // carries this wait.
  std::chrono::milliseconds lockWait = std::chrono::seconds(7);
  std::ostringstream out;
  std::ostringstream err;
};

TEST(CommandWordsTest, HelpAndVersionTouchNoFile) {
  Words words;
  EXPECT_EQ(words.Run({"--version"}), 0);
  EXPECT_EQ(words.out.str(), "pithyset " PITHY_VERSION "\n");
  for (const char* help : {"--help", "-h"}) {
    EXPECT_EQ(words.Run({help}), 0);
    // rfind at position 0 is a starts-with test: the help text must open with the usage line.
    EXPECT_EQ(words.out.str().rfind("Usage: pithyset\n", 0), 0u) << words.out.str();
    EXPECT_NE(words.out.str().find("pithyset set NAME=VALUE..."), std::string::npos);
    EXPECT_EQ(words.err.str(), "");
  }
  // Neither word may read or create any file, the configuration included.
  EXPECT_TRUE(words.fs.files.empty());
}

// Every usage error gives status 2, one line on err made of "pithyset: ", the complaint and the
// shared usage tail, nothing on out and no file. Words are matched case-sensitively, so "Show" is
// unknown even though field names in set are not.
TEST(CommandWordsTest, UsageErrorsAreOneLineAndStatusTwo) {
  const std::string usage =
      "; usage: pithyset [show | set NAME=VALUE... | reindex | check | --help | --version]\n";
  const struct {
    std::vector<std::string> words;
    std::string what;
  } cases[] = {
      {{"frobnicate"}, "unknown word 'frobnicate'"},
      {{"Show"}, "unknown word 'Show'"},
      {{""}, "unknown word ''"},
      {{"show", "now"}, "show takes no arguments"},
      {{"reindex", "QUOTES.TXT"}, "reindex takes no arguments"},
      {{"check", "all"}, "check takes no arguments"},
      {{"set"}, "set needs at least one NAME=VALUE"},
  };
  for (const auto& c : cases) {
    Words words;
    EXPECT_EQ(words.Run(c.words), 2) << c.what;
    EXPECT_EQ(words.err.str(), "pithyset: " + c.what + usage);
    EXPECT_EQ(words.out.str(), "");
    EXPECT_TRUE(words.fs.files.empty()) << c.what;
  }
}

// One refused value and nothing is written, however many others are good;
// every refused one is named.
TEST(CommandWordsTest, ARefusalWritesNothing) {
  for (const bool haveFile : {false, true}) {
    Words words;
    if (haveFile) words.Config() = PatternRecord("QUOTES.TXT");
    // One good assignment and three refused ones. The good QuoteMode=R prints nothing, and the
    // three refusals appear in the order they were given.
    EXPECT_EQ(words.Run({"set", "QuoteMode=R", "LastQuote=x", "Colour=blue", "IncludeDate"}), 1);
    EXPECT_EQ(words.err.str(),
              "pithyset: LastQuote: \"x\" is not a number\n"
              "pithyset: Colour: no such field; the fields that can be set are QuotePath, QuoteMode, "
              "LastQuote, IncludeDate, IncludeCalendar, IncludeDayInfo\n"
              "pithyset: IncludeDate: NAME=VALUE wanted\n");
    // Without a file none is created; with one, its bytes stay exactly as they were.
    EXPECT_EQ(words.HasConfig(), haveFile);
    if (haveFile) {
      EXPECT_EQ(words.Config(), PatternRecord("QUOTES.TXT"));
    }
  }
}

TEST(CommandWordsTest, SetChangesItsFieldsAndKeepsEveryOtherByte) {
  Words words;
  const std::string before = PatternRecord("QUOTES.TXT");
  words.Config() = before;
  // Names in any case; a value may hold "="; the last of two values wins.
  EXPECT_EQ(words.Run({"set", "lastquote=-2", "QUOTEPATH=A=B.TXT", "IncludeDate=n", "IncludeDate=y"}), 0);
  EXPECT_EQ(words.err.str(), "");
  EXPECT_EQ(words.out.str(), "");
  std::string expected = before;
  // -2 is stored as four bytes at offset 152, low byte first in two's complement: FE FF FF FF.
  expected.replace(152, 4, "\xFE\xFF\xFF\xFF");
  // The path field is 40 bytes at offset 4: seven characters followed by 33 spaces.
  expected.replace(4, 40, "A=B.TXT" + std::string(33, ' '));
  // IncludeDate at offset 156 keeps the lower-case y as typed.
  expected[156] = 'y';
  EXPECT_EQ(words.Config(), expected);
}

// A file that is not one record is no configuration: like the setup screen,
// set starts from the default record. Unlike the screen it writes the one
// record alone, so the file works from then on. A new configuration is named
// with its directory (the in-memory disk has no path for it but ".").
TEST(CommandWordsTest, SetOnAFileOfAnotherLengthStartsFromTheDefaults) {
  std::string expected = DefaultRecordBytes();
  // QuoteMode sits at offset 46 and is stored upper-case: "QuoteMode=r" becomes 'R', unlike the y
  // of IncludeDate.
  expected[46] = 'R';
  const struct {
    bool haveFile;
    std::string bytes;
    std::string warning;
  } cases[] = {
      {false, "", "pithyset: new PITHYDAY.CFG in ., from the default record\n"},
      {true, "", "pithyset: new PITHYDAY.CFG in ., from the default record\n"},
      {true, PatternRecord("Q").substr(0, 158),
       "pithyset: warning: PITHYDAY.CFG was 158 bytes long, not one record: the default record takes its "
       "place\n"},
      {true, PatternRecord("Q") + PatternRecord("R"),
       "pithyset: warning: PITHYDAY.CFG was 318 bytes long, not one record: the default record takes its "
       "place\n"},
  };
  // An existing empty file gets the same "new" line as a missing one. A 158-byte file (one short
  // of a record) and a 318-byte one (two records) get the length warning instead. Either way the
  // result is the default record plus the one change.
  for (const auto& c : cases) {
    Words words;
    if (c.haveFile) words.Config() = c.bytes;
    EXPECT_EQ(words.Run({"set", "QuoteMode=r"}), 0);
    EXPECT_EQ(words.err.str(), c.warning);
    EXPECT_EQ(words.Config(), expected) << c.bytes.size();
  }
}

TEST(CommandWordsTest, ShowPrintsEveryFieldInRecordOrder) {
  Words words;
  std::string record = DefaultRecordBytes();
  record.replace(4, 40, "QUOTES.TXT" + std::string(30, ' '));
  // The count is two bytes, low first: 0x30 * 256 + 0x39 = 12288 + 57 = 12345.
  record.replace(44, 2, "\x39\x30");  // 12345
  record.replace(152, 4, std::string("\x07\0\0\0", 4));
  // IncludeCalendar at offset 157 is shown as stored, lower case, while the default flags show Y.
  record[157] = 'n';
  words.Config() = record;
  EXPECT_EQ(words.Run({"show"}), 0);
  EXPECT_EQ(words.out.str(),
            "Signature = DEAD F000\n"
            "QuotePath = QUOTES.TXT\n"
            "QuoteCount = 12345\n"
            "QuoteMode = S\n"
            "LastQuote = 7\n"
            "IncludeDate = Y\n"
            "IncludeCalendar = n\n"
            "IncludeDayInfo = Y\n");
  EXPECT_EQ(words.err.str(), "");

  // Control bytes are shown, and said to be there.
  record[158] = '\0';
  words.Config() = record;
  EXPECT_EQ(words.Run({"show"}), 0);
  // The NUL at offset 158 is printed as ^@ on out, the warning goes to err, and the status stays
  // 0.
  EXPECT_NE(words.out.str().find("\nIncludeDayInfo = ^@\n"), std::string::npos);
  EXPECT_EQ(
      words.err.str(),
      "pithyset: warning: IncludeDayInfo holds control characters, shown as ^@ to ^_ and ^?; set cannot "
      "store them\n");
}

TEST(CommandWordsTest, ShowWithoutARecordSaysSoAndCreatesNothing) {
  const struct {
    bool haveFile;
    std::size_t length;
    std::string line;
  } cases[] = {
      {false, 0, "pithyset: PITHYDAY.CFG: no such file here; pithyset set or the setup screen creates it\n"},
      {true, 0, "pithyset: PITHYDAY.CFG: 0 bytes, not the one record of 159 that pithyday reads\n"},
      {true, 158, "pithyset: PITHYDAY.CFG: 158 bytes, not the one record of 159 that pithyday reads\n"},
      {true, 160, "pithyset: PITHYDAY.CFG: 160 bytes, not the one record of 159 that pithyday reads\n"},
  };
  for (const auto& c : cases) {
    Words words;
    // Appending "X" makes 160 bytes available, so substr yields 0, 158 or 160 bytes: empty, one
    // short, or one more than the 159-byte record.
    if (c.haveFile) words.Config() = (DefaultRecordBytes() + "X").substr(0, c.length);
    // Every case gives status 1 and nothing on out, and a missing file is not created.
    EXPECT_EQ(words.Run({"show"}), 1);
    EXPECT_EQ(words.err.str(), c.line);
    EXPECT_EQ(words.out.str(), "");
    EXPECT_EQ(words.HasConfig(), c.haveFile);
  }
}

TEST(CommandWordsTest, ReindexPrintsTheStoredCount) {
  Words words;
  const std::string before = PatternRecord("QUOTES.TXT");
  words.Config() = before;
  words.fs.files["QUOTES.TXT"] = "A\r\n\r\nB\r\n\r\n\r\nC\r\n";
  EXPECT_EQ(words.Run({"reindex"}), 0);
  // The count goes to out and is also stored in the two bytes at offset 44, low byte first. Every
  // other byte of the record stays as it was.
  EXPECT_EQ(words.out.str(), "4\n");
  EXPECT_EQ(words.err.str(), "");
  std::string expected = before;
  expected.replace(44, 2, std::string("\x04\0", 2));
  EXPECT_EQ(words.Config(), expected);
}

TEST(CommandWordsTest, ReindexWithoutARecordCountsNothing) {
  for (const bool haveFile : {false, true}) {
    Words words;
    // A 158-byte record counts as "shorter than one record", so the quote file beside it is not
    // counted.
    if (haveFile) words.Config() = PatternRecord("QUOTES.TXT").substr(0, 158);
    words.fs.files["QUOTES.TXT"] = "A\r\n\r\n";
    EXPECT_EQ(words.Run({"reindex"}), 1);
    EXPECT_EQ(words.err.str(),
              "pithyset: PITHYDAY.CFG is missing or shorter than one record: nothing was counted.\n");
    EXPECT_EQ(words.out.str(), "");
    EXPECT_EQ(words.HasConfig(), haveFile);
  }
}

TEST(CommandWordsTest, AFaultIsOneLineAndStatusTwo) {
  Words words;
  words.Config() = PatternRecord("MISSING.QUO");
  // A quote file that cannot be opened is a fault: status 2, one line naming the word and the
  // file, and the record left untouched.
  EXPECT_EQ(words.Run({"reindex"}), 2);
  EXPECT_EQ(words.err.str(), "pithyset: reindex: MISSING.QUO: File not found\n");
  EXPECT_EQ(words.Config(), PatternRecord("MISSING.QUO"));
}

TEST(CommandWordsTest, CheckReportsEachStage) {
  const std::string passes = "probe file ZZYZY.HAT: pass\ncommand interpreter: pass\n";
  const struct {
    platform::CommandStatus interpreter;
    bool stuckLights;
    std::string out;
    int status;
  } cases[] = {
      {{true, 0, 0}, false, passes + "keyboard lock lights: pass\n", 0},
      {{false, -1, ENOENT},
       false,
       "probe file ZZYZY.HAT: pass\ncommand interpreter: fail: cannot be started: File not found\n"
       "keyboard lock lights: pass\n",
       1},
      {{true, 3, 0},
       false,
       "probe file ZZYZY.HAT: pass\ncommand interpreter: fail: \"exit\" ended with status 3\n"
       "keyboard lock lights: pass\n",
       1},
      // Reaped before the wait could see its status: it ran and ended.
      {{true, -1, ECHILD}, false, passes + "keyboard lock lights: pass\n", 0},
      {{true, 0, 0}, true, passes + "keyboard lock lights: fail: the lock lights did not go off\n", 1},
  };
  // Every stage runs and reports even after an earlier one fails. Any failure makes the status 1,
  // and err stays empty throughout.
  for (const auto& c : cases) {
    Words words;
    // The probe file starts with content, so the empty file afterwards shows that check truncated
    // it.
    words.fs.files["ZZYZY.HAT"] = "left from before";
    words.interpreter.status = c.interpreter;
    StuckFlags stuck;
    // Built without the last two members, so utf8Reader and lockWait take their defaults.
    WordServices services{words.fs,
                          c.stuckLights ? static_cast<platform::KeyboardFlags*>(&stuck) : &words.flags,
                          words.interpreter, words.clock};
    EXPECT_EQ(RunCommandWords({"check"}, services, words.out, words.err), c.status);
    EXPECT_EQ(words.out.str(), c.out);
    EXPECT_EQ(words.err.str(), "");
    EXPECT_EQ(words.fs.files["ZZYZY.HAT"], "");
    EXPECT_EQ(words.interpreter.commands, std::vector<std::string>{"exit"});
    // With stuck lights the writes went to StuckFlags, and words.flags recorded nothing.
    if (!c.stuckLights) {
      // The sequence the menu's test runs, and every flag off at the end.
      EXPECT_EQ(words.flags.writes.size(), 231u);
      EXPECT_EQ(words.flags.flags, 0);
    }
  }
}

// set and reindex hold the board's lock, waiting as long as PITHYDAY_LOCK_WAIT
// says; show and check only read, and do not ask for it. A board still held
// after the wait is one line and status 1, with nothing changed; a board
// whose lock cannot be taken is changed after one warning.
TEST(CommandWordsTest, SetAndReindexHoldTheBoardsLock) {
  // The record holds a count of 9, so a reindex of the two-line quote file changes the stored
  // bytes just as set does.
  const std::string before = test::WithQuoteCount(PatternRecord("QUOTES.TXT", {.quoteMode = 'R'}), 9);
  const struct {
    std::vector<std::string> words;
    platform::ExclusiveLock::State state;
    int status;
    std::string err;
    bool changed;
  } cases[] = {
      {{"set", "LastQuote=5"},
       platform::ExclusiveLock::State::kBusy,
       1,
       "pithyset: set: another pithyday or pithyset was still at work in this directory after 7 seconds "
       "(PITHYDAY_LOCK_WAIT): nothing was changed\n",
       false},
      {{"reindex"},
       platform::ExclusiveLock::State::kBusy,
       1,
       "pithyset: reindex: another pithyday or pithyset was still at work in this directory after 7 seconds "
       "(PITHYDAY_LOCK_WAIT): nothing was changed\n",
       false},
      {{"set", "LastQuote=5"},
       platform::ExclusiveLock::State::kNoAccess,
       0,
       std::string("pithyset: warning: ") + kBoardUnlockedWarning + "\n",
       true},
      {{"reindex"},
       platform::ExclusiveLock::State::kNoAccess,
       0,
       std::string("pithyset: warning: ") + kBoardUnlockedWarning + "\n",
       true},
      {{"set", "LastQuote=5"}, platform::ExclusiveLock::State::kTaken, 0, "", true},
      {{"reindex"}, platform::ExclusiveLock::State::kTaken, 0, "", true},
  };
  for (const auto& c : cases) {
    // Labels any failure with the word and the lock state's numeric value.
    SCOPED_TRACE(c.words.front() + " " + std::to_string(static_cast<int>(c.state)));
    Words words;
    words.fs.lockState = c.state;
    words.Config() = before;
    words.fs.files["QUOTES.TXT"] = "A\r\n\r\n";
    EXPECT_EQ(words.Run(c.words), c.status);
    EXPECT_EQ(words.err.str(), c.err);
    EXPECT_EQ(words.Config() != before, c.changed);
    // ASSERT stops the case before lockAsks[0] is read if no request was made. Exactly one request
    // per run, for the current directory, with the seven-second wait.
    ASSERT_EQ(words.fs.lockAsks.size(), 1u);
    EXPECT_EQ(words.fs.lockAsks[0].first, ".");
    EXPECT_EQ(words.fs.lockAsks[0].second, std::chrono::seconds(7));
  }
  // The lock is busy here, yet show and check both succeed and never ask for it.
  Words words;
  words.fs.lockState = platform::ExclusiveLock::State::kBusy;
  words.Config() = before;
  EXPECT_EQ(words.Run({"show"}), 0);
  EXPECT_EQ(words.Run({"check"}), 0);
  EXPECT_TRUE(words.fs.lockAsks.empty());
}

}  // namespace
}  // namespace pithy
