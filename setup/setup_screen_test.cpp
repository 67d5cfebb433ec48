#include "setup/setup_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/memory_file_system.h"
#include "tests/support/memory_terminal.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

using test::DefaultRecordBytes;

// The setup screen run on a memory disk with keys typed ahead.
struct Session {
  explicit Session(std::string keys, std::string file = {}, bool haveFile = false)
      : input({std::move(keys)}), console(&output, &input, true), channels(fs), utility{console, channels} {
    if (haveFile) fs.files[kConfigFileName] = std::move(file);
  }
  // Runs the screen; the fault code that ended it, 0 for none.
  int RunScreen() {
    try {
      SetupScreen(utility);
    } catch (const Fault& fault) {
      return fault.code();
    }
    return 0;
  }
  const std::string& File() { return fs.files[kConfigFileName]; }
  Text Row(int row) const { return TrimTrailingBlanks(console.screen().RowText(row)); }
  long Bells() const { return std::count(output.written.begin(), output.written.end(), '\a'); }

  platform::MemoryFileSystem fs;
  platform::MemoryTerminalOutput output;
  platform::ScriptedKeyboardInput input;
  Console console;
  Channels channels;
  Utility utility;
};

TEST(SetupScreenTest, NoFileGetsTheDefaultRecordBeforeTheScreen) {
  Session session("");  // no key: the first entry ends the run
  EXPECT_EQ(session.RunScreen(), kInputPastEnd);
  EXPECT_EQ(session.File(), DefaultRecordBytes());
  const struct {
    int row;
    std::string text;
  } rows[] = {
      {2, std::string(19, ' ') + "Setup Paths"},
      {5, "1) Path and filename for quote file: C:\\RBBS\\PITHYDAY.QUO"},
      {6, "2) Use R)andom or S)equential quotes S"},
      {7, "3) Last quote(do not change)       : 0"},
      {8, "4) Include date in quote             Y"},
      {9, "5) Include Calendar in quote         Y"},
      {10, "6) Include Day information in quote  Y"},
      {11, "9) Save and/or exit"},
      {15, "Please enter choice:"},
  };
  for (const auto& r : rows) EXPECT_EQ(session.Row(r.row), r.text) << "row " << r.row;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(session.console.screen().At(row, column).attribute, Attribute(kYellow, kBlue))
          << row << "," << column;
    }
  }
  EXPECT_EQ(session.console.screen().CursorColumn(), 21) << "the entry follows the colon";
}

// Each choice asks on row 16 and takes its entry on row 17 (row 20 for 3 and
// for the save question); the keys stop half-way through the entry.
TEST(SetupScreenTest, ChoicesAskWhereTheyShould) {
  const struct {
    std::string keys;
    std::vector<std::pair<int, std::string>> rows;
  } cases[] = {
      {"1\rD:\\Q",
       {{15, "Please enter choice:1"}, {16, "Please enter selected file and directory:"}, {17, "? D:\\Q"}}},
      {"2\rq", {{16, "Please enter R for random or S for sequential:"}, {17, "? q"}}},
      {"3\r-4",
       {{16, "Please new last quote pointer(PLEASE, leave alone)"},
        {17, "The only reason you need to change it is an 'input past end error'"},
        {18, "in PITHYDAY, or you just rebuilt the quick index file. In either case"},
        {19, "set this value to 0!"},
        {20, "? -4"}}},
      {"4\rn", {{16, "Include date?"}, {17, "? n"}}},
      {"5\rn", {{16, "Include calendar?"}, {17, "? n"}}},
      {"6\rn", {{16, "Include date information?"}, {17, "? n"}}},
      {"9\ry", {{15, "Please enter choice:9"}, {16, ""}, {20, "Save setup?y"}}},
  };
  for (const auto& c : cases) {
    Session session(c.keys);
    EXPECT_EQ(session.RunScreen(), kInputPastEnd) << c.keys;
    for (const auto& [row, text] : c.rows) EXPECT_EQ(session.Row(row), text) << c.keys << " row " << row;
  }
}

TEST(SetupScreenTest, EveryFieldEditedAndSaved) {
  Session session(
      "1\r  D:\\QUOTES\\MY.QUO  \r"
      "2\rr\r"
      "3\r-5\r"
      "4\rn\r"
      "5\ryes\r"
      "6\r\r"
      "9\rY\r");
  ASSERT_EQ(session.RunScreen(), 0);
  std::string expected = DefaultRecordBytes();
  expected.replace(4, 40, "D:\\QUOTES\\MY.QUO" + std::string(24, ' '));
  expected[46] = 'R';
  expected.replace(152, 4, std::string("\xFB\xFF\xFF\xFF", 4));
  expected.replace(156, 3, "ny ");
  EXPECT_EQ(session.File(), expected);
  // The screen drawn last shows the edits.
  EXPECT_EQ(session.Row(5), "1) Path and filename for quote file: D:\\QUOTES\\MY.QUO");
  EXPECT_EQ(session.Row(6), "2) Use R)andom or S)equential quotes R");
  EXPECT_EQ(session.Row(7), "3) Last quote(do not change)       :-5");
  EXPECT_EQ(session.Row(10), "6) Include Day information in quote");
  EXPECT_FALSE(session.channels.IsOpen(kConfigChannel)) << "closed on leaving";
}

TEST(SetupScreenTest, SaveAnswers) {
  const struct {
    std::string answer;
    bool written;
  } cases[] = {{"y", true}, {"Y", true}, {" y ", true}, {"yes", false}, {"N", false}, {"", false}};
  for (const auto& c : cases) {
    Session session("4\rn\r9\r" + c.answer + "\r");
    ASSERT_EQ(session.RunScreen(), 0) << c.answer;
    std::string edited = DefaultRecordBytes();
    edited[156] = 'n';
    EXPECT_EQ(session.File(), c.written ? edited : DefaultRecordBytes()) << "'" << c.answer << "'";
    EXPECT_EQ(session.utility.record.IncludeDate(), 'n') << "the edit stays in memory either way";
    EXPECT_EQ(session.utility.menuAnswer, TrimBlanks(c.answer));
  }
}

TEST(SetupScreenTest, ModeAsksUntilROrS) {
  const struct {
    std::string entries;  // after choice 2
    char mode;
  } cases[] = {
      {"r\r", 'R'}, {"random\r", 'R'}, {"seq\r", 'S'}, {"x\r\rs\r", 'S'}, {"  \r1\rR\r", 'R'},
  };
  for (const auto& c : cases) {
    // Were the loop to stop early, a leftover entry would be taken as the
    // choice and the keys would run out before the save.
    Session session("2\r" + c.entries + "9\ry\r");
    ASSERT_EQ(session.RunScreen(), 0) << c.entries;
    EXPECT_EQ(session.File()[46], c.mode) << c.entries;
  }
}

TEST(SetupScreenTest, ChoicesThatDoNothing) {
  Session session("0\r7\r8\r1.5\r-1\r\rabc\r9.0\ry\r");
  ASSERT_EQ(session.RunScreen(), 0);
  EXPECT_EQ(session.File(), DefaultRecordBytes());
  EXPECT_EQ(session.Row(21), "") << "nothing below the save question";
}

// The path is taken up to 40 bytes as typed, blanks included; the keys past
// them are refused with the bell, so nothing is cut.
TEST(SetupScreenTest, LongPathRefusedAndRefusedLastQuoteRetaken) {
  Session session("1\r " + std::string(38, 'p') + "ABCDE \r3\rten\r10\r9\ry\r");
  ASSERT_EQ(session.RunScreen(), 0);
  EXPECT_EQ(session.File().substr(4, 40), std::string(38, 'p') + "A ");
  EXPECT_EQ(session.Bells(), 5);
  EXPECT_EQ(session.utility.record.LastQuote(), 10);
}

// A path to no file is taken and saved; one line on the screen says so for as
// long as the file is not there.
TEST(SetupScreenTest, APathToNoFileIsSavedWithAWarning) {
  const struct {
    const char* what;
    std::string path;
    bool warned;
  } cases[] = {
      {"no such file", "MISSING.QUO", true},
      {"no such directory", "NODIR/QUOTES.TXT", true},
      {"an empty path", " ", true},
      {"a file that is there", "QUOTES.TXT", false},
      {"a file that is there, named in UTF-8", "Spr\303\274che.txt", false},
  };
  for (const auto& c : cases) {
    Session session("1\r" + c.path + "\r9\ry\r");
    session.fs.files["QUOTES.TXT"] = "A\r\n\r\n";
    session.fs.files["Spr\303\274che.txt"] = "A\r\n\r\n";
    ASSERT_EQ(session.RunScreen(), 0) << c.what;
    std::string path = TrimBlanks(c.path);
    path.resize(40, ' ');
    EXPECT_EQ(session.File().substr(4, 40), path) << c.what << ": saved all the same";
    EXPECT_EQ(session.Row(13), c.warned ? kNoQuoteFileWarning : "") << c.what;
    for (int row : {12, 14}) EXPECT_EQ(session.Row(row), "") << c.what << ": one line";
  }
  // The default path names no file here, so the warning stands from the start.
  Session session("");
  EXPECT_EQ(session.RunScreen(), kInputPastEnd);
  EXPECT_EQ(session.Row(13), kNoQuoteFileWarning);
}

// The path is what the file system gets; each character shows in one cell.
TEST(SetupScreenTest, AUtf8PathShowsByItsGlyphs) {
  std::string record = DefaultRecordBytes();
  record.replace(4, 40, "Spr\303\274che \342\202\254.txt" + std::string(24, ' '));
  Session session("", record, true);
  EXPECT_EQ(session.RunScreen(), kInputPastEnd);
  EXPECT_EQ(session.Row(5), "1) Path and filename for quote file: Spr\201che ?.txt");
}

TEST(SetupScreenTest, ExistingRecordReadAndCarried) {
  // Every byte differs from the default, so a byte the screen should not
  // touch shows if it is touched.
  std::string record(159, '\0');
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(0x80 + i % 100);
  record.replace(4, 40, "Q.TXT" + std::string(35, ' '));
  record[46] = 'R';
  record.replace(152, 4, std::string("\x07\x00\x00\x00", 4));
  Session session("5\rN\r9\ry\r", record, true);
  ASSERT_EQ(session.RunScreen(), 0);
  EXPECT_EQ(session.Row(5), "1) Path and filename for quote file: Q.TXT");
  EXPECT_EQ(session.Row(7), "3) Last quote(do not change)       : 7");
  std::string expected = record;
  expected[157] = 'N';
  EXPECT_EQ(session.File(), expected);
}

TEST(SetupScreenTest, WrongLengthsGetTheDefaultRecordAndKeepTheirLength) {
  const std::size_t lengths[] = {1, 158, 160, 318};
  for (std::size_t length : lengths) {
    Session session("9\rn\r", std::string(length, 'z'), true);
    session.utility.record.SetQuoteCount(12);  // read earlier in the run
    ASSERT_EQ(session.RunScreen(), 0) << length;
    std::string expected = DefaultRecordBytes();
    expected[44] = 12;
    if (length > 159) expected += std::string(length - 159, 'z');
    EXPECT_EQ(session.File(), expected) << length << ": the count in memory is kept";
  }
}

// With the real disk: while a publisher holds PITHYDAY.CFG deny-write, the
// screen cannot open it.
TEST(SetupScreenTest, HeldByThePublisherIsFault70) {
  const test::ScratchDirectory dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    Channels publisher(platform::PosixFileSystem());
    OpenConfig(publisher, 1, platform::Sharing::kDenyWrite);
    platform::ScriptedKeyboardInput input({"9\ry\r"});
    Console console(nullptr, &input, true);
    Channels channels(platform::PosixFileSystem());
    Utility utility{console, channels};
    try {
      SetupScreen(utility);
      ADD_FAILURE() << "opened a file the publisher holds";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.code(), kPermissionDenied);
    }
  }
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace pithy
