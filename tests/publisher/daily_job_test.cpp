// The daily job end to end: quote choice, the quote block and the targets,
// byte for byte.
#include <gtest/gtest.h>

#include <set>

#include "tests/publisher/run_publisher.h"

namespace pithy::e2e {
namespace {

const std::string kBannerLine = "PITHYDAY 4.03 - quote of the day for your board\r\n";
const std::string kThreeQuotes = "Be kind.\r\n\r\nSecond one,\r\nin two lines.\r\n\r\nThird.\r\n\r\n";

std::string QuoteLines(long number, const char* mode, const std::string& quote) {
  return "Quote number: " + std::to_string(number) + " chosen(" + mode + ")... Searching for quote...\r\n" +
         "Quote:\r\n" + quote + "\r\n";
}

// The second line of the credit in each style.
std::string Notice(int style) {
  const std::string frame = style == 0 ? "*" : "\xFE";
  return frame + " A new quote every day from your sysop's collection " + frame +
         (style == 2 ? "\x1B[0m" : "");
}

class DailyJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.WriteConfig(BoardConfig());
    board_.Write("QUOTES.TXT", kThreeQuotes);
    board_.Write("A.TXT", "top\r\nx MARK y\r\nend\r\n");
  }
  Board board_;
};

// 20 September 1992, quote 'Be kind.', both switches on, style 0.
TEST_F(DailyJobTest, TheExampleTargetByteForByte) {
  board_.Write("PITHYDAY.FIL", "A.TXT,B.TXT,MARK,0\r\n");
  const Outcome out = board_.Run({}, "1992-09-20 08:00:00", {{"PITHYDAY_SITE", "The Board BBS"}});
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(out.console, kBannerLine + QuoteLines(1, "Sequential", "Be kind.") + "A.TXT >>> B.TXT\r\n");
  EXPECT_EQ(board_.Read("B.TXT"),
            "top\r\n"
            "Be kind.\r\n"
            "\r\n"
            "Quote created on: Sunday, September 20, 1992\r\n"
            "Information on: 09-20-1992 It is the 264 day in the year\r\n"
            "It is the 33866 day of the century. Christmas is 95 days from now!\r\n"
            "* PITHYDAY 4.03 * The Board BBS *\r\n" +
                Notice(0) + "\r\nend\r\n");
  EXPECT_EQ(board_.ReadConfig().LastQuote(), 1);
  EXPECT_EQ(board_.Read("A.TXT"), "top\r\nx MARK y\r\nend\r\n") << "the source stays untouched";
}

// The site text as the environment gives it: cut to 56 bytes with its
// control bytes blanked; set but empty is no site text.
TEST_F(DailyJobTest, SiteTextFromTheEnvironment) {
  board_.Write("PITHYDAY.FIL", "A.TXT,B.TXT,MARK,0\r\n");
  ConfigRecord record = BoardConfig();
  record.bytes[ConfigRecord::kIncludeDateAt] = 'N';
  record.bytes[ConfigRecord::kIncludeDayInfoAt] = 'N';
  const struct {
    std::string site;
    std::string credit;
  } cases[] = {
      {"", "* PITHYDAY 4.03 *  *"},
      {"The \x1b[5mBlinking\x1b[0m Board " + std::string(60, '-'),
       "* PITHYDAY 4.03 * The  [5mBlinking [0m Board " + std::string(29, '-') + " *"},
  };
  for (const auto& c : cases) {
    board_.WriteConfig(record);
    const Outcome out = board_.Run({}, "1992-09-20 08:00:00", {{"PITHYDAY_SITE", c.site}});
    EXPECT_EQ(out.status, 0) << out.screen;
    EXPECT_EQ(board_.Read("B.TXT"), "top\r\nBe kind.\r\n\r\n" + c.credit + "\r\n" + Notice(0) + "\r\nend\r\n")
        << c.site;
  }
}

// The block for switch settings, dates and styles: what stands between "top"
// and "end" in the destination.
TEST_F(DailyJobTest, QuoteBlockSwitchesDatesAndStyles) {
  const std::string credit0 = "* PITHYDAY 4.03 *  *\r\n" + Notice(0) + "\r\n";
  const struct {
    const char* name;
    char date, dayInfo, calendar;
    const char* when;
    const char* style;
    std::string block;
  } cases[] = {
      {"both off", 'N', 'N', 'Y', "1992-09-20 08:00:00", "", "Be kind.\r\n\r\n"},
      {"date only", 'y', '\0', 'N', "1992-09-05 08:00:00", "",
       "Be kind.\r\n\r\nQuote created on: Saturday, September 05, 1992\r\n\r\n"},
      {"day info only", ' ', 'Y', 'Y', "1991-12-25 08:00:00", "",
       "Be kind.\r\nInformation on: 12-25-1991 It is the 359 day in the year\r\n"
       "It is the 33596 day of the century. It's CHRISTMAS!!!!!!!\r\n"},
      {"christmas eve in a leap year", 'N', 'Y', 'Y', "1992-12-24 08:00:00", "",
       "Be kind.\r\nInformation on: 12-24-1992 It is the 359 day in the year\r\n"
       "It is the 33961 day of the century. It's CHRISTMAS!!!!!!!\r\n"},
      {"christmas day 1992", 'N', 'Y', 'Y', "1992-12-25 08:00:00", "",
       "Be kind.\r\nInformation on: 12-25-1992 It is the 360 day in the year\r\n"
       "It is the 33962 day of the century. Christmas was 1 days ago!\r\n"},
      {"new year's eve", 'N', 'y', 'Y', "1992-12-31 08:00:00", "",
       "Be kind.\r\nInformation on: 12-31-1992 It is the 366 day in the year\r\n"
       "It is the 33968 day of the century. Christmas was 7 days ago!\r\n"},
      {"new year's day", 'N', 'Y', 'Y', "2027-01-01 08:00:00", "",
       "Be kind.\r\nInformation on: 01-01-2027 It is the 1 day in the year\r\n"
       "It is the 9863 day of the century. Christmas is 358 days from now!\r\n"},
      {"style 0, empty site", 'N', 'N', 'Y', "1992-09-20 08:00:00", "0", "Be kind.\r\n\r\n" + credit0},
      {"style 1", 'N', 'N', 'Y', "1992-09-20 08:00:00", "1",
       "Be kind.\r\n\r\n\xFE PITHYDAY 4.03 \xFE  \xFE\r\n" + Notice(1) + "\r\n"},
      {"style 2", 'N', 'N', 'Y', "1992-09-20 08:00:00", "2",
       "Be kind.\r\n\r\n\x1B[31;44;1m\xFE PITHYDAY 4.03 \xFE  \xFE\r\n" + Notice(2) + "\r\n"},
      {"other style", 'N', 'N', 'Y', "1992-09-20 08:00:00", "3", "Be kind.\r\n\r\n"},
      {"style with a blank", 'N', 'N', 'Y', "1992-09-20 08:00:00", " 0", "Be kind.\r\n\r\n"},
  };
  for (const auto& c : cases) {
    ConfigRecord record = BoardConfig();
    record.bytes[ConfigRecord::kIncludeDateAt] = c.date;
    record.bytes[ConfigRecord::kIncludeDayInfoAt] = c.dayInfo;
    record.bytes[ConfigRecord::kIncludeCalendarAt] = c.calendar;
    board_.WriteConfig(record);
    board_.Write("PITHYDAY.FIL", std::string("A.TXT,B.TXT,MARK,") + c.style + "\r\n");
    const Outcome out = board_.Run({}, c.when);
    EXPECT_EQ(out.status, 0) << c.name << out.screen;
    EXPECT_EQ(board_.Read("B.TXT"), "top\r\n" + c.block + "end\r\n") << c.name;
  }
}

// A date past January 2038, where a 32-bit time_t ends: a clock read there
// must not give December 31, 1969.
TEST_F(DailyJobTest, ADatePast2038) {
  if (!FaketimeReachesPast2038()) GTEST_SKIP() << kFaketimeStopsAt2038;
  board_.Write("PITHYDAY.FIL", "A.TXT,B.TXT,MARK,\r\n");
  const Outcome out = board_.Run({}, "2040-12-24 08:00:00");
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(board_.Read("B.TXT"),
            "top\r\n"
            "Be kind.\r\n"
            "\r\n"
            "Quote created on: Monday, December 24, 2040\r\n"
            "Information on: 12-24-2040 It is the 359 day in the year\r\n"
            "It is the 14969 day of the century. It's CHRISTMAS!!!!!!!\r\n"
            "end\r\n");
}

// Marker rules: case, first match only, the empty marker, first and last line,
// no match, a last line without its line end.
TEST_F(DailyJobTest, MarkerRules) {
  ConfigRecord record = BoardConfig();
  record.SetIncludeDate("N");
  record.SetIncludeDayInfo("N");
  const std::string block = "Be kind.\r\n\r\n";
  const struct {
    const char* name;
    std::string source;
    std::string target;
    std::string expected;
  } cases[] = {
      {"case matters", "MARK\r\nmark\r\n", "S,D,mark", "MARK\r\n" + block},
      {"first match only", "a\r\nMARK 1\r\nMARK 2\r\n", "S,D,MARK", "a\r\n" + block + "MARK 2\r\n"},
      {"first line", "MARK\r\nb\r\n", "S,D,MARK", block + "b\r\n"},
      {"last line without line end", "a\r\n[MARK]", "S,D,MARK", "a\r\n" + block},
      {"no match", "a\r\nb", "S,D,ZZZ", "a\r\nb\r\n"},
      {"empty marker: first non-empty line", "\r\n\r\nc\r\nd\r\n", "S,D", "\r\n\r\n" + block + "d\r\n"},
      {"blanks belong to the marker", "MARK\r\n x\r\n", "S,D, x", "MARK\r\n" + block},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(record);
    board.Write("QUOTES.TXT", kThreeQuotes);
    board.Write("S", c.source);
    board.Write("PITHYDAY.FIL", c.target + "\r\n");
    const Outcome out = board.Run({});
    EXPECT_EQ(out.status, 0) << c.name << out.screen;
    EXPECT_EQ(board.Read("D"), c.expected) << c.name;
  }
}

// The field array is not cleared between lines: a short line takes the style
// (and marker) the line before left behind.
TEST_F(DailyJobTest, TargetLinesCarrySlotsOver) {
  ConfigRecord record = BoardConfig();
  record.SetIncludeDate("N");
  record.SetIncludeDayInfo("N");
  board_.WriteConfig(record);
  board_.Write("PITHYDAY.FIL",
               "A.TXT,B1,MARK,0\r\n,,A.TXT,,,B2,MARK\r\nA.TXT,B3\r\nA.TXT,B4,MARK,9,extra,more\r\n");
  const Outcome out = board_.Run({});
  EXPECT_EQ(out.status, 0) << out.screen;
  const std::string withCredit =
      "top\r\nBe kind.\r\n\r\n* PITHYDAY 4.03 *  *\r\n" + Notice(0) + "\r\nend\r\n";
  EXPECT_EQ(board_.Read("B1"), withCredit);
  EXPECT_EQ(board_.Read("B2"), "top\r\nBe kind.\r\n\r\nend\r\n") << "three fields: slot 4 emptied";
  // Two fields: slot 3 emptied (the empty marker matches "top"), slot 4 still empty.
  EXPECT_EQ(board_.Read("B3"), "Be kind.\r\n\r\nx MARK y\r\nend\r\n");
  EXPECT_EQ(board_.Read("B4"), "top\r\nBe kind.\r\n\r\nend\r\n");
  EXPECT_EQ(out.console, kBannerLine + QuoteLines(1, "Sequential", "Be kind.") +
                             "A.TXT >>> B1\r\nA.TXT >>> B2\r\nA.TXT >>> B3\r\nA.TXT >>> B4\r\n");
}

TEST_F(DailyJobTest, SequentialAdvanceWrapsThroughARestart) {
  board_.Write("PITHYDAY.FIL", "A.TXT,B.TXT,MARK\r\n");
  const std::string second = "Second one,\r\nin two lines.";
  board_.WriteConfig(BoardConfig('S', 1));
  Outcome out = board_.Run({});
  EXPECT_EQ(out.console, kBannerLine + QuoteLines(2, "Sequential", second) + "A.TXT >>> B.TXT\r\n");
  EXPECT_EQ(board_.ReadConfig().LastQuote(), 2);

  board_.WriteConfig(BoardConfig('S', 3));
  out = board_.Run({});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.console, kBannerLine + "Quote number: 4 chosen(Sequential)... Searching for quote...\r\n" +
                             kBannerLine + QuoteLines(1, "Sequential", "Be kind.") + "A.TXT >>> B.TXT\r\n");
  EXPECT_EQ(board_.ReadConfig().LastQuote(), 1);

  // Without the empty line after the last quote, that quote is never
  // published: after quote 2 the next run wraps to quote 1.
  board_.Write("QUOTES.TXT", "Be kind.\r\n\r\nSecond one,\r\nin two lines.\r\n\r\nThird.");
  board_.WriteConfig(BoardConfig('S', 2));
  out = board_.Run({});
  EXPECT_EQ(board_.ReadConfig().LastQuote(), 1);
  EXPECT_NE(out.console.find(QuoteLines(1, "Sequential", "Be kind.")), std::string::npos);
}

TEST_F(DailyJobTest, OtherModesAndRandomMode) {
  board_.Write("PITHYDAY.FIL", "A.TXT,B.TXT,MARK\r\n");
  // A small "s" neither advances nor draws.
  board_.WriteConfig(BoardConfig('s', 2));
  Outcome out = board_.Run({});
  EXPECT_EQ(out.console, kBannerLine + QuoteLines(2, "Sequential", "Second one,\r\nin two lines.") +
                             "A.TXT >>> B.TXT\r\n");
  EXPECT_EQ(board_.ReadConfig().LastQuote(), 2);

  // Random mode without a count stops before anything is stored.
  ConfigRecord random = BoardConfig('R', 7);
  board_.WriteConfig(random);
  out = board_.Run({});
  EXPECT_EQ(out.console, kBannerLine +
                             "Please select option 3 from the menu in PITHYSET to rebuild\r\n"
                             "the quick index file\r\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(board_.ReadConfig().bytes, random.bytes);

  // With a count of 3 every run draws one of the three, and stores nothing.
  random.SetQuoteCount(3);
  board_.WriteConfig(random);
  std::set<std::string> seen;
  for (int minute = 0; minute < 12; ++minute) {
    const std::string when =
        "1992-09-20 08:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":17";
    out = board_.Run({}, when);
    ASSERT_EQ(out.status, 0) << out.screen;
    const auto at = out.console.find("Quote number: ");
    ASSERT_NE(at, std::string::npos);
    const std::string number = out.console.substr(at + 14, 1);
    EXPECT_TRUE(number == "1" || number == "2" || number == "3") << out.console;
    EXPECT_NE(out.console.find(" chosen(Random)... Searching for quote...\r\n"), std::string::npos);
    seen.insert(number);
    EXPECT_EQ(board_.ReadConfig().bytes, random.bytes);
  }
  EXPECT_GT(seen.size(), 1u) << "the draw depends on the clock";
}

TEST_F(DailyJobTest, ForeseenStops) {
  // An empty target list.
  board_.Write("PITHYDAY.FIL", "");
  Outcome out = board_.Run({});
  EXPECT_EQ(out.console, kBannerLine + QuoteLines(1, "Sequential", "Be kind.") + "PITHYDAY.FIL empty!\r\n");
  EXPECT_EQ(out.status, 1);

  // A 0-byte source: the targets before it complete, its destination empty,
  // the ones after it untouched.
  board_.Write("EMPTY.SRC", "");
  board_.Write("D2", "old");
  board_.Write("D3", "old");
  board_.Write("PITHYDAY.FIL", "A.TXT,D1,MARK\r\nEMPTY.SRC,D2,MARK\r\nA.TXT,D3,MARK\r\n");
  out = board_.Run({});
  EXPECT_EQ(out.console,
            kBannerLine + QuoteLines(2, "Sequential", "Second one,\r\nin two lines.") +
                "A.TXT >>> D1\r\nEMPTY.SRC >>> D2\r\nFile EMPTY.SRC is 0 bytes long! Terminating!\r\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(board_.Read("D1").find("Second one,"), std::string::npos);
  EXPECT_TRUE(board_.Exists("D2"));
  EXPECT_EQ(board_.Read("D2"), "");
  EXPECT_EQ(board_.Read("D3"), "old");
}

// Runs that no restart can help end after one restart, with a line that
// names the quote file.
TEST_F(DailyJobTest, RunsThatNoRestartCanHelp) {
  board_.Write("PITHYDAY.FIL", "A.TXT,B.TXT,MARK\r\n");
  ConfigRecord countOfOne = BoardConfig('R', 0);
  countOfOne.SetQuoteCount(1);
  const struct {
    const char* name;
    std::string quotes;
    ConfigRecord record;
  } cases[] = {
      {"empty quote file", "", BoardConfig('S', 0)},
      {"no complete quote", "Only one.\r\n", BoardConfig('S', 0)},
      {"other mode past the end", kThreeQuotes, BoardConfig('x', 9)},
      {"random mode with one unfinished quote", "Only one.\r\n", countOfOne},
  };
  for (const auto& c : cases) {
    board_.Write("QUOTES.TXT", c.quotes);
    board_.WriteConfig(c.record);
    const Outcome out = board_.Run({});
    EXPECT_EQ(out.status, 1) << c.name;
    // Two passes, each with its banner and quote-number line, then the line
    // that names the quote file and the number the second pass looked for.
    const std::string second = out.console.substr(out.console.rfind(kBannerLine));
    const auto number = second.find("Quote number:");
    ASSERT_NE(number, std::string::npos) << c.name << out.console;
    const std::string sought = second.substr(number + 13, second.find(" chosen(") - number - 13);
    EXPECT_EQ(second.substr(second.find("...\r\n") + 5),
              "No complete quote numbered" + sought +
                  " in QUOTES.TXT: every quote must end with an empty line.\r\n")
        << c.name;
    EXPECT_EQ(out.console.find(kBannerLine), 0u) << c.name;
    EXPECT_NE(out.console.rfind(kBannerLine), 0u) << c.name << ": one restart";
    EXPECT_EQ(board_.ReadConfig().LastQuote(), 0) << c.name;
    EXPECT_FALSE(board_.Exists("B.TXT")) << c.name;
  }
}

// Warnings go to standard error, one line each, and change nothing else: the
// console, the files and the status are what they are without them. Names
// with control bytes show them as "?" on the console and in the warnings.
TEST_F(DailyJobTest, WarningsAndShownNames) {
  ConfigRecord record = BoardConfig('s', 1);
  record.SetIncludeDate("N");
  record.SetIncludeDayInfo("N");
  const std::string spliced = "top\r\nBe kind.\r\n\r\nend\r\n";
  const struct {
    const char* name;
    std::string target;
    std::string file;  // the destination as the file system names it
    std::string shown;
    std::string contents;
    std::string warnings;
  } cases[] = {
      {"no warning", "A.TXT,B.TXT,MARK", "B.TXT", "B.TXT", spliced, ""},
      {"marker not found", "A.TXT,B.TXT,ZZZ", "B.TXT", "B.TXT", "top\r\nx MARK y\r\nend\r\n",
       "pithyday: warning: marker 'ZZZ' not found in A.TXT: B.TXT is an unchanged copy\n"},
      {"leading blank", "A.TXT, B.TXT,MARK", " B.TXT", " B.TXT", spliced,
       "pithyday: warning: destination ' B.TXT' begins with a blank, which is part of the file name\n"},
      {"trailing blank", "A.TXT,B.TXT ,MARK", "B.TXT", "B.TXT ", spliced,
       "pithyday: warning: destination 'B.TXT ' ends with a blank, which is not part of the file name\n"},
      {"escape sequence in the name", "A.TXT,B\x1B[1A\x1B[2K.TXT,MARK", "B\x1B[1A\x1B[2K.TXT",
       "B?[1A?[2K.TXT", spliced, ""},
      {"both, with a control byte", "A.TXT,B\b.TXT,\tZZZ", "B\b.TXT", "B?.TXT", "top\r\nx MARK y\r\nend\r\n",
       "pithyday: warning: marker '?ZZZ' not found in A.TXT: B?.TXT is an unchanged copy\n"},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(record);
    board.Write("QUOTES.TXT", kThreeQuotes);
    board.Write("A.TXT", "top\r\nx MARK y\r\nend\r\n");
    board.Write("PITHYDAY.FIL", c.target + "\r\n");
    const Outcome out = board.Run({});
    EXPECT_EQ(out.status, 0) << c.name;
    EXPECT_EQ(out.console,
              kBannerLine + QuoteLines(1, "Sequential", "Be kind.") + "A.TXT >>> " + c.shown + "\r\n")
        << c.name;
    EXPECT_EQ(board.Read(c.file), c.contents) << c.name;
    EXPECT_EQ(out.screen, c.warnings) << c.name;
  }
}

// A reader of UTF-8 takes the bytes 128 to 159 for controls (0x9B begins a
// sequence as ESC [ does): in a UTF-8 locale a warning shows such a byte of a
// name as "?", and the characters of a UTF-8 name as they are; in any other
// locale the bytes are code page 437 characters and stay.
TEST_F(DailyJobTest, WarningsForAUtf8ReaderShowC1ControlsAsQuestionMarks) {
  const std::string destination = "Gr\303\274\303\237e\2331m.TXT";
  const struct {
    const char* locale;
    std::string shown;
  } cases[] = {
      {"C.UTF-8", "Gr\303\274\303\237e?1m.TXT"},
      {"C", destination},
  };
  for (const auto& c : cases) {
    Board board;
    board.WriteConfig(BoardConfig('s', 1));
    board.Write("QUOTES.TXT", kThreeQuotes);
    board.Write("A.TXT", "top\r\nend\r\n");
    board.Write("PITHYDAY.FIL", "A.TXT," + destination + ",ZZZ\r\n");
    const Outcome out = board.Run({}, "1992-09-20 12:00:00", {{"LC_ALL", c.locale}});
    EXPECT_EQ(out.status, 0) << c.locale;
    EXPECT_EQ(out.screen,
              "pithyday: warning: marker 'ZZZ' not found in A.TXT: " + c.shown + " is an unchanged copy\n")
        << c.locale;
    EXPECT_EQ(board.Read(destination), "top\r\nend\r\n") << c.locale;
  }
}

TEST_F(DailyJobTest, DestinationThatIsItsSourceIsRefused) {
  board_.Write("PITHYDAY.FIL", "A.TXT,B.TXT,MARK\r\nA.TXT,./A.TXT,MARK\r\n");
  const Outcome out = board_.Run({});
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(board_.Read("A.TXT"), "top\r\nx MARK y\r\nend\r\n");
  EXPECT_NE(out.screen.find("LOC: 7B "), std::string::npos) << out.screen;
  EXPECT_NE(out.screen.find("is the source file itself"), std::string::npos) << out.screen;
  EXPECT_NE(board_.Read("B.TXT").find("Be kind."), std::string::npos) << "the target before stays complete";
}

}  // namespace
}  // namespace pithy::e2e
