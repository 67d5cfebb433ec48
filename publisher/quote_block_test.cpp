/*
 * Tests how the publisher builds the quote block, the credit lines and the site text. Compose
 * calls ComposeQuoteBlock with a step location that starts at kPassBegins, so each test checks
 * both the text and the last step begun. The failure tests catch Fault and CalendarRefusal to
 * record how a call stopped, and compare that with the step where it stopped. The credit and
 * site-text tests cover code-page-437 and UTF-8 output, cutting to 56 characters and blanking
 * control bytes.
 */
#include "publisher/quote_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"

namespace pithy {
namespace {

// Composes, keeping the location of the last step begun.
struct Composed {
  Text block;
  // ComposeQuoteBlock writes this through its reference argument, so a call that throws still
  // leaves the last step it began here.
  Step location = Step::kPassBegins;
};

// The switches are plain chars, so cases can pass lower case, blanks and NUL as well as 'Y' and
// 'N'.
Composed Compose(const Text& quote, const Text& date, char includeDate, char includeDayInfo) {
  Composed composed;
  composed.block = ComposeQuoteBlock(quote, date, includeDate, includeDayInfo, composed.location);
  return composed;
}

// The leading CRLF follows the quote's own line end, which leaves an empty line between the quote
// and the date.
const Text kDateLine = "\r\nQuote created on: Sunday, September 20, 1992\r\n";
// There is no line end after the day information, so a block with it ends on the Christmas
// sentence.
const Text kDayInfo =
    "Information on: 09-20-1992 It is the 264 day in the year\r\n"
    "It is the 33866 day of the century. Christmas is 95 days from now!";

TEST(QuoteBlockTest, BothSwitchesOnByteForByte) {
  const Composed composed = Compose("Be kind.", "09-20-1992", 'Y', 'Y');
  EXPECT_EQ(composed.block,
            "Be kind.\r\n"
            "\r\n"
            "Quote created on: Sunday, September 20, 1992\r\n"
            "Information on: 09-20-1992 It is the 264 day in the year\r\n"
            "It is the 33866 day of the century. Christmas is 95 days from now!");
  EXPECT_EQ(composed.location, Step::kChristmasTodayTest);
}

// Only 'Y' and 'y' turn a switch on: 'N', 'n', a blank and NUL all leave it off. With day
// information off, the last step begun is the day-information switch itself.
TEST(QuoteBlockTest, SwitchCombinations) {
  const struct {
    char includeDate, includeDayInfo;
    Text block;
    Step location;
  } cases[] = {
      {'N', 'N', "Be kind.\r\n", Step::kDayInfoSwitch},
      {'y', '\0', "Be kind.\r\n" + kDateLine, Step::kDayInfoSwitch},
      {' ', 'y', "Be kind.\r\n" + kDayInfo, Step::kChristmasTodayTest},
      {'Y', 'n', "Be kind.\r\n" + kDateLine, Step::kDayInfoSwitch},
      {'\0', 'Y', "Be kind.\r\n" + kDayInfo, Step::kChristmasTodayTest},
  };
  for (const auto& c : cases) {
    const Composed composed = Compose("Be kind.", "09-20-1992", c.includeDate, c.includeDayInfo);
    // This labels failures with the two switch bytes; a NUL switch puts a NUL byte in the label.
    const std::string switches = {'[', c.includeDate, c.includeDayInfo, ']'};
    EXPECT_EQ(composed.block, c.block) << switches;
    EXPECT_EQ(composed.location, c.location) << switches;
  }
}

// The countdown is 359 minus the day of the year. On 09-20-1992 (day 264) that gives 95. Day 359
// is 12-25 in 1991 but 12-24 in leap 1992, and 12-31-1992 (day 366) gives 7 days ago.
TEST(QuoteBlockTest, ChristmasCountdown) {
  const struct {
    const char* date;
    const char* ending;
    Step location;  // of the last step begun
  } cases[] = {
      {"12-25-1991", " day of the century. It's CHRISTMAS!!!!!!!", Step::kChristmasToday},
      {"12-24-1991", " day of the century. Christmas is 1 days from now!", Step::kChristmasTodayTest},
      {"12-24-1992", " day of the century. It's CHRISTMAS!!!!!!!", Step::kChristmasToday},
      {"12-25-1992", " day of the century. Christmas was 1 days ago!", Step::kChristmasTodayTest},
      {"12-31-1992", " day of the century. Christmas was 7 days ago!", Step::kChristmasTodayTest},
      {"01-01-1993", " day of the century. Christmas is 358 days from now!", Step::kChristmasTodayTest},
      {"01-01-2000", " day of the century. Christmas is 358 days from now!", Step::kChristmasTodayTest},
  };
  for (const auto& c : cases) {
    const Composed composed = Compose("Q", c.date, 'N', 'Y');
    // Only the tail after the day-of-century number is compared, so the cases need no century
    // count.
    EXPECT_TRUE(composed.block.ends_with(c.ending)) << c.date << ": " << composed.block;
    EXPECT_EQ(composed.location, c.location) << c.date;
  }
}

TEST(QuoteBlockTest, DayKeepsItsLeadingZero) {
  EXPECT_EQ(Compose("Q", "09-05-1992", 'Y', 'N').block,
            "Q\r\n\r\nQuote created on: Saturday, September 05, 1992\r\n");
}

// The text limit is 32767 bytes. A 32765-byte quote plus its CRLF fits exactly, and one byte more
// fails at the quote's line end. With day information, 32707 + 2 + 58 = 32767 fits, then the 36
// bytes of step 86 overflow. 32642 + 96 fills the text to 32738, and 30 more fail in step 91.
TEST(QuoteBlockTest, StopsAtTheStepThatFails) {
  // The day information of 09-20-1992 adds 58 bytes in step 85, 36 in step 86
  // and 30 in step 91, after the 2 bytes of step 80.
  const struct {
    std::size_t quoteLength;
    const char* date;
    char includeDate, includeDayInfo;
    const char* stop;
    Step location;
  } cases[] = {
      {32765, "09-20-1992", 'N', 'N', "", Step::kDayInfoSwitch},
      {32766, "09-20-1992", 'N', 'N', "fault 14", Step::kEndQuoteLine},
      {32765, "09-20-1992", 'Y', 'N', "fault 14", Step::kDateLine},
      {32708, "09-20-1992", 'N', 'Y', "fault 14", Step::kDayOfYearLine},
      {32707, "09-20-1992", 'N', 'Y', "fault 14", Step::kDayOfCenturyText},
      {32642, "09-20-1992", 'N', 'Y', "fault 14", Step::kChristmasAhead},
      {32641, "09-20-1992", 'N', 'Y', "", Step::kChristmasTodayTest},
      {1, "09-20-1582", 'Y', 'Y', "Date2Julian: Year is less than 1583", Step::kDateLine},
      {1, "09-20-1583", 'N', 'Y', "Date2Julian: Year is less than 1583", Step::kDayOfYearLine},
      {1, "09-20-1599", 'N', 'Y', "Date2Julian: Year is less than 1583", Step::kDayOfCenturyText},
      {1, "09-20-32768", 'Y', 'N', "fault 6", Step::kDateLine},
  };
  for (const auto& c : cases) {
    // The location is reset for each case; an empty stop means the call returned normally.
    Step location = Step::kPassBegins;
    std::string stop;
    try {
      ComposeQuoteBlock(Text(c.quoteLength, 'q'), c.date, c.includeDate, c.includeDayInfo, location);
    } catch (const Fault& fault) {
      stop = "fault " + std::to_string(fault.code());
    } catch (const CalendarRefusal& refusal) {
      stop = refusal.what();
    }
    EXPECT_EQ(stop, c.stop) << c.quoteLength << " " << c.date;
    EXPECT_EQ(location, c.location) << c.quoteLength << " " << c.date;
  }
}

const Text kNotice0 = "* A new quote every day from your sysop's collection *";
// Uses the code-page byte 0xFE where kNotice0 has asterisks.
const Text kNotice1 = "\xFE A new quote every day from your sysop's collection \xFE";

// Style 2 is style 1 between an ANSI colour-setting escape and a reset escape. An empty site still
// leaves two blanks between its separators.
TEST(CreditLinesTest, ThreeStyles) {
  const struct {
    const char* site;
    Text style0, style1, style2;
  } cases[] = {
      {"Joe's Board", "* PITHYDAY 4.03 * Joe's Board *\r\n" + kNotice0,
       "\xFE PITHYDAY 4.03 \xFE Joe's Board \xFE\r\n" + kNotice1,
       "\x1b[31;44;1m\xFE PITHYDAY 4.03 \xFE Joe's Board \xFE\r\n" + kNotice1 + "\x1b[0m"},
      {"", "* PITHYDAY 4.03 *  *\r\n" + kNotice0, "\xFE PITHYDAY 4.03 \xFE  \xFE\r\n" + kNotice1,
       "\x1b[31;44;1m\xFE PITHYDAY 4.03 \xFE  \xFE\r\n" + kNotice1 + "\x1b[0m"},
  };
  for (const auto& c : cases) {
    Step location = Step::kPassBegins;
    const CreditLines lines = ComposeCreditLines(c.site, location);
    EXPECT_EQ(lines.style0, c.style0) << c.site;
    EXPECT_EQ(lines.style1, c.style1) << c.site;
    EXPECT_EQ(lines.style2, c.style2) << c.site;
    // The location ends on the last of the three styles built.
    EXPECT_EQ(location, Step::kCreditStyle2);
  }
  // Checks that the style-0 notice holds only printable ASCII, 32 to 126.
  for (unsigned char byte : kNotice0) EXPECT_TRUE(byte >= 32 && byte < 127) << int{byte};
}

// For a UTF-8 reader the square is U+25A0 and the site text is taken as the
// UTF-8 it is.
TEST(CreditLinesTest, ForAUtf8Reader) {
  Step location = Step::kPassBegins;
  // The UTF-8 encoding changes only styles 1 and 2: style 0 matches the code-page case.
  const CreditLines lines = ComposeCreditLines("Müller's BBS", location, Encoding::kUtf8);
  const Text notice = "\u25A0 A new quote every day from your sysop's collection \u25A0";
  EXPECT_EQ(lines.style0, "* PITHYDAY 4.03 * Müller's BBS *\r\n" + kNotice0);
  EXPECT_EQ(lines.style1, "\u25A0 PITHYDAY 4.03 \u25A0 Müller's BBS \u25A0\r\n" + notice);
  EXPECT_EQ(lines.style2,
            "\x1b[31;44;1m\u25A0 PITHYDAY 4.03 \u25A0 Müller's BBS \u25A0\r\n" + notice + "\x1b[0m");
  EXPECT_EQ(location, Step::kCreditStyle2);
}

TEST(CreditLinesTest, LongestSiteTextFillsSeventySixColumns) {
  Step location = Step::kPassBegins;
  // The 80-byte site is cut to 56, and "* PITHYDAY 4.03 * " (18) + 56 + " *" (2) puts the line end
  // at column 76.
  const CreditLines lines = ComposeCreditLines(LimitSiteText(Text(80, 'x')), location);
  EXPECT_EQ(lines.style0.find('\r'), 76u);
}

// Bytes below 32, DEL and NUL become blanks, and bytes from 128 up are kept. The explicit length
// of 10 keeps the embedded NUL. The cut to 56 comes before blanking, so the trailing ESC stays as
// a blank.
TEST(SiteTextTest, CutAndControlBytesBlanked) {
  const struct {
    Text raw, site;
  } cases[] = {
      {"", ""},
      {"Joe's Board, Springfield", "Joe's Board, Springfield"},
      {Text(60, 'x'), Text(56, 'x')},
      {"\x1b[2J\x1b[31mRED", " [2J [31mRED"},
      {Text("a\tb\r\nc\x7f"
            "d\0e",
            10),
       "a b  c d e"},
      {"\xFE\x80\xFF", "\xFE\x80\xFF"},
      {Text(55, 'x') + "\x1b" + "yy", Text(55, 'x') + " "},
  };
  for (const auto& c : cases) EXPECT_EQ(LimitSiteText(c.raw), c.site) << c.raw;
}

}  // namespace
}  // namespace pithy

namespace pithy {
namespace {

// Builds expected UTF-8 text from multi-byte pieces.
Text Repeated(const Text& piece, int times) {
  Text text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A UTF-8 setting gives the code page its characters and UTF-8 readers the
// setting as it is; any other setting is taken as code-page-437 bytes.
TEST(SiteTextTest, BothReadersFromOneSetting) {
  const struct {
    const char* name;
    Text setting;
    Text cp437, utf8;
    // bytesCut counts the setting's bytes dropped past 56 characters; for 55 x's and three ü's
    // that is the last two ü's, 4 bytes. missing counts characters the code page lacks, each
    // written as '?': in "Łódź BBS" that is Ł and ź, so 2.
    std::size_t bytesCut, missing;
  } cases[] = {
      {"ASCII", "Joe's Board", "Joe's Board", "Joe's Board", 0, 0},
      {"UTF-8 with umlauts", "Müller's BBS", "M\x81ller's BBS", "Müller's BBS", 0, 0},
      {"code page 437 bytes", "M\x81ller's BBS", "M\x81ller's BBS", "Müller's BBS", 0, 0},
      {"characters the code page lacks", "Łódź BBS",
       "?\xA2"
       "d? BBS",
       "Łódź BBS", 0, 2},
      {"control characters, C1 ones too", "a\tb\x1B[2J\u009Bc", "a b [2J c", "a b [2J c", 0, 0},
      {"60 ASCII bytes", Text(60, 'x'), Text(56, 'x'), Text(56, 'x'), 4, 0},
      {"cut after 56 characters, not bytes", Text(55, 'x') + "üüü", Text(55, 'x') + "\x81",
       Text(55, 'x') + "ü", 4, 0},
      {"a character past the cut is not counted", Text(56, 'x') + "€", Text(56, 'x'), Text(56, 'x'), 3, 0},
      {"code page 437 bytes cut", Text(58, '\xDB'), Text(56, '\xDB'), Repeated("█", 56), 2, 0},
      {"unset or empty", "", "", "", 0, 0},
  };
  for (const auto& c : cases) {
    // One call gives both readers' forms, so both are checked from the same setting.
    const SiteText site = MakeSiteText(c.setting);
    EXPECT_EQ(site.cp437, c.cp437) << c.name;
    EXPECT_EQ(site.utf8, c.utf8) << c.name;
    EXPECT_EQ(site.bytesCut, c.bytesCut) << c.name;
    EXPECT_EQ(site.missing, c.missing) << c.name;
  }
}

}  // namespace
}  // namespace pithy
