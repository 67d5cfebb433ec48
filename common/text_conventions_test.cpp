/*
 * Pins down the text and number conventions case by case. The cases cover the sign position of
 * number texts, seven-digit real texts, hexadecimal, lenient number parsing, half-to-even rounding
 * with range faults, truncating division, 1-based pieces, fixed fields, the text limit, line
 * formatting, UTF-8 decoding and both display modes of ShownName. FaultOf runs a callable and
 * yields the code of the fault it raises, so fault cases are compared by code.
 */
#include "common/text_conventions.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace pithy {
namespace {

using test::FaultOf;

TEST(NumberTextTest, SignPositionAndItems) {
  const struct {
    long long value;
    const char* text;
  } cases[] = {
      {0, " 0"}, {42, " 42"}, {-7, "-7"}, {2147483647, " 2147483647"}, {-2147483648LL, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  // A number item is its number text plus one trailing blank, so -7L gives "-7 " and 5 gives " 5
  // ".
  EXPECT_EQ(FormatItems({-7L}, kContinue), "-7 ");
  EXPECT_EQ(FormatItems({5}, kContinue), " 5 ");
}

TEST(RealTextTest, SevenDigitsFixedPoint) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {2.26f, " 2.26"}, {0.02f, " .02"},    {3.0f, " 3"},     {0.0f, " 0"},
      {-1.0f, "-1"},    {2.5f, " 2.5"},     {130.0f, " 130"}, {1.2345678f, " 1.234568"},
      {-0.5f, "-.5"},   {33.33f, " 33.33"},
  };
  // 1.2345678f has eight digits and rounds to seven, 1.234568; -0.5 loses the zero after its sign,
  // giving "-.5".
  for (const auto& c : cases) EXPECT_EQ(RealText(c.value), c.text) << c.value;
  EXPECT_EQ(FormatItems({2.26f}, kContinue), " 2.26 ");
}

TEST(HexTextTest, UpperCaseNoPrefix) {
  EXPECT_EQ(HexText(0), "0");
  EXPECT_EQ(HexText(79), "4F");
  EXPECT_EQ(HexText(123), "7B");
  EXPECT_EQ(HexText(0xFFFF), "FFFF");
  EXPECT_EQ(FaultOf([] { HexText(-1); }), kIllegalCall);
}

TEST(TextToNumberTest, Syntax) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"07", 7}, {"-1", -1},   {"-0", 0},   {"12abc", 12},  {"abc", 0}, {" 3", 3}, {"", 0},
      {"+2", 2}, {"2.5", 2.5}, {".5", 0.5}, {"1.2.3", 1.2}, {"-", 0},   {"-.", 0}, {"3 4", 3},
  };
  // "12abc" and "3 4" show that parsing stops at the first byte that cannot continue the number;
  // "-0" shows that the sign is dropped for zero.
  for (const auto& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << c.text;
}

TEST(RoundToIntegerTest, HalfToEvenAndRange) {
  const struct {
    double value;
    long result;
  } cases[] = {
      {2.5, 2},  {3.5, 4},    {14.5, 14},       {15.5, 16},         {-2.5, -2},
      {-0.5, 0}, {2.4999, 2}, {32767.4, 32767}, {-32768.0, -32768},
  };
  // Halfway cases go to the even neighbour: 14.5 gives 14, 15.5 gives 16, -2.5 gives -2 and -0.5
  // gives 0.
  for (const auto& c : cases) EXPECT_EQ(RoundToInteger(c.value, IntKind::kShort), c.result) << c.value;
  EXPECT_EQ(FaultOf([] { RoundToInteger(40000.0, IntKind::kShort); }), kOverflow);
  // 32767.5 is below 32768 yet overflows, because it rounds to 32768 before the range check.
  EXPECT_EQ(FaultOf([] { RoundToInteger(32767.5, IntKind::kShort); }), kOverflow);
  EXPECT_EQ(RoundToInteger(40000.0, IntKind::kLong), 40000);
  // 2147483648 is one past the largest long kind value.
  EXPECT_EQ(FaultOf([] { RoundToInteger(2147483648.0, IntKind::kLong); }), kOverflow);
}

TEST(ArithmeticTest, FloorAndTruncatingDivision) {
  EXPECT_EQ(FloorOf(2.7), 2);
  EXPECT_EQ(FloorOf(-2.5), -3);
  // The quotient is -3, not the floor -4, and the remainder takes the dividend's sign, so 7 % -2
  // is 1.
  EXPECT_EQ(IntDiv(-7, 2), -3);
  EXPECT_EQ(IntMod(-7, 2), -1);
  EXPECT_EQ(IntMod(7, -2), 1);
  EXPECT_EQ(FaultOf([] { IntDiv(1, 0); }), kDivisionByZero);
}

TEST(TextOperationsTest, UpperCaseOnlyLetters) {
  // Bytes above 127 pass unchanged; no locale case mapping applies.
  EXPECT_EQ(UpperCase("abz AZ 09,\xFE\x81"), "ABZ AZ 09,\xFE\x81");
}

TEST(TextOperationsTest, FindText) {
  EXPECT_EQ(FindText("x MARK y", "MARK"), 3);
  EXPECT_EQ(FindText("x MARK y", "mark"), 0);
  // An empty text to find matches at 1 of a non-empty text, but never in an empty one.
  EXPECT_EQ(FindText("abc", ""), 1);
  EXPECT_EQ(FindText("", ""), 0);
  EXPECT_EQ(FindText("", "a"), 0);
}

TEST(TextOperationsTest, PiecesAreCutToTheText) {
  EXPECT_EQ(LeftText("abc", 5), "abc");
  EXPECT_EQ(LeftText("abc", 0), "");
  EXPECT_EQ(RightText("abcd", 2), "cd");
  EXPECT_EQ(RightText("abcd", 9), "abcd");
  EXPECT_EQ(MidText("abcd", 2), "bcd");
  EXPECT_EQ(MidText("abcd", 5), "");
  EXPECT_EQ(MidText("abcd", 3, 9), "cd");
  EXPECT_EQ(MidText("abcd", 2, 0), "");
  // The expected text is built with an explicit length because a literal would stop at the NUL.
  EXPECT_EQ(CharText(0), std::string(1, '\0'));
  EXPECT_EQ(CharText(254), "\xFE");
}

TEST(TextOperationsTest, ShownNameHidesEveryControlByte) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"QUOTES.TXT", "QUOTES.TXT"},
      {"", ""},
      {std::string("A\0B", 3), "A?B"},
      {"\x1b[2J\r\n\t\x1f", "?[2J????"},
      {"DEL\x7f", "DEL?"},
      // The bytes around the control ranges, and code page 437's own.
      {" ~\x80\xff\xb0", " ~\x80\xff\xb0"},
  };
  // These use the default reader, so every byte above 127 stays.
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.name;
}

// For a reader of UTF-8 the C1 controls go too, whether they stand alone or
// come as characters; every other character of a UTF-8 name stays whole,
// also one whose bytes lie in 128 to 159.
TEST(TextOperationsTest, ShownNameForAUtf8ReaderHidesC1Controls) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"\23331mRED", "?31mRED"},
      {"a\302\23331m", "a?31m"},
      {"\xc2\x85\xc2\x9f\xc2\xa0", "??\xc2\xa0"},
      {"Gr\303\274\303\237e \342\202\254", "Gr\303\274\303\237e \342\202\254"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      // Bytes that make no character: those of C1 go, the others stay.
      {"\xe2\x82", "\xe2?"},
      {"\xc0\x9b", "\xc0?"},
      {"\xed\xa0\x80", "\xed\xa0?"},
      {"\x81\xe9\xff", "?\xe9\xff"},
      {"\x1b[2J\x7f", "?[2J?"},
  };
  // The same bytes give different results depending on the reader flag.
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name, true), c.shown) << c.name;
  // To any other reader every byte above 127 is a code page 437 character.
  EXPECT_EQ(ShownName("\x81\x9b\xc2\x85", false), "\x81\x9b\xc2\x85");
}

TEST(TextLimitTest, AppendPastTheLimitIsFault14) {
  // The text starts one byte short of kMaxText: the first append reaches the limit exactly, and
  // the second faults without changing the size.
  Text text(kMaxText - 1, 'x');
  AppendText(text, "y");
  EXPECT_EQ(text.size(), kMaxText);
  EXPECT_EQ(FaultOf([&] { AppendText(text, "z"); }), kOutOfTextSpace);
  EXPECT_EQ(text.size(), kMaxText);
}

TEST(FixedFieldTest, FirstBytesBlankPadded) {
  char slot[40];
  // 45 bytes into a 40-byte slot are cut to 40; an empty value leaves a one-byte slot as a single
  // blank.
  StoreFixed(slot, 40, std::string(45, 'p'));
  EXPECT_EQ(ReadFixed(slot, 40), std::string(40, 'p'));
  StoreFixed(slot, 40, "R");
  EXPECT_EQ(ReadFixed(slot, 40), "R" + std::string(39, ' '));
  char one[1];
  StoreFixed(one, 1, "");
  EXPECT_EQ(ReadFixed(one, 1), " ");
  EXPECT_EQ(TrimTrailingBlanks("a b  "), "a b");
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
}

TEST(FormatItemsTest, ItemsLineEndsAndContinueMark) {
  EXPECT_EQ(FormatItems({"Quote number:", 12L, "chosen("}, kContinue), "Quote number: 12 chosen(");
  // Even an empty item gets CR LF, and a CR LF inside an item is kept as it is.
  EXPECT_EQ(FormatItems({""}), "\r\n");
  EXPECT_EQ(FormatItems({"a\r\nb"}), "a\r\nb\r\n");
}

// Each bad case hits one rejection: a lead outside the table, a stray continuation byte, too few
// bytes, a non-continuation byte, overlong two- and three-byte forms, a surrogate, or a value past
// U+10FFFF.
TEST(DecodeUtf8Test, OneCharacterOrNone) {
  const struct {
    const char* name;
    std::string bytes;
    std::size_t length;
    char32_t character;
  } cases[] = {
      {"ASCII", "ab", 1, U'a'},
      {"two bytes", "\xC3\xBC!", 2, U'ü'},
      {"three bytes", "\xE2\x96\xA0", 3, U'\u25A0'},
      {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"the last character", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"a code page 437 byte",
       "\x81"
       "ber",
       0, 0},
      {"a continuation byte first", "\xBC", 0, 0},
      {"cut short", "\xE2\x96", 0, 0},
      {"no continuation", "\xC3(", 0, 0},
      {"overlong", "\xC0\xAF", 0, 0},
      {"overlong in three", "\xE0\x80\xAF", 0, 0},
      {"a surrogate", "\xED\xA0\x80", 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"nothing", "", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t character = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, character), c.length) << c.name;
    // The character is checked only on success, because DecodeUtf8 writes it only when it returns
    // a length.
    if (c.length > 0) {
      EXPECT_EQ(character, c.character) << c.name;
    }
  }
}

}  // namespace
}  // namespace pithy
