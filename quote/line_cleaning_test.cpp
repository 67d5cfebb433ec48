/*
 * Tests IsUtf8 on well-formed and malformed byte sequences, and LineCleaner::Clean on tabs,
 * backspace overstrikes, carriage returns, control characters and conversion to code page 437. It
 * also checks the eight-byte test for plain lines at every byte position, and the counters of
 * transliterated and replaced characters.
 */
#include "quote/line_cleaning.h"

#include <gtest/gtest.h>

namespace pithy {
namespace {

// A run of 0xC4 is not UTF-8, because each byte is a lead byte with no continuation. The case
// "0123456789abcdef\xC3" puts a cut-off character right after two eight-byte words that the fast
// path skips.
TEST(LineCleaningTest, IsUtf8) {
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain ASCII, longer than one word of eight", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D", true},
      {"\xF0\x9F\x98\x80", true},       // outside the BMP
      {"caf\x82", false},               // code page 437 e acute
      {"\xC0\x80", false},              // overlong
      {"\xE0\x80\xAF", false},          // overlong
      {"\xED\xA0\x80", false},          // a surrogate
      {"\xF4\x90\x80\x80", false},      // past U+10FFFF
      {"\xE2\x80", false},              // cut short
      {"0123456789abcdef\xC3", false},  // cut short after whole words
      {"\xC4\xC4\xC4", false},          // a line of box drawing
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
}

// Example: the ellipsis becomes "..." in columns 0 to 2, so the tab moves to column 8 and adds
// five blanks.
TEST(LineCleaningTest, LinesAsTheScreenShowsThem) {
  const struct {
    const char* name;
    std::string raw;
    bool utf8;
    std::string cleaned;
  } cases[] = {
      {"plain", "A plain line.", true, "A plain line."},
      {"trailing blanks", "text  ", true, "text"},
      {"blanks only", "   ", true, ""},
      {"tab at the start", "\tx", true, "        x"},
      {"tab mid-stop", "ab\tc", true, "ab      c"},
      {"tab on a stop", "12345678\tx", true, "12345678        x"},
      {"two tabs", "\t\t-- Author", true, "                -- Author"},
      {"trailing tab", "x\t", true, "x"},
      {"underline", "_\bX_\bY", true, "XY"},
      {"underline after", "X\b_", true, "X"},
      {"bold", "B\bBo\bold", true, "Bold"},
      {"underlined word", "word\b\b\b\b____", true, "word"},
      {"underline over a blank", " \b_", true, "_"},
      {"backspace at the start", "\bX", true, "X"},
      {"backspace at the end", "X\b", true, "X"},
      {"overstrike of a converted character", "\xC3\xA9\b\xC3\xA9", true, "\x82"},
      {"other controls",
       "a\x07"
       "b\rc\x1B[1md\x7F",
       true, "ab c[1md"},
      {"bare CR between words", "a bare CR\rin the middle", true, "a bare CR in the middle"},
      {"bare CR in code page 437", "\x84\rx", false, "\x84 x"},
      {"bare CR at the end", "x\r", true, "x"},
      {"C1 control in UTF-8",
       "a\xC2\x85"
       "b",
       true, "ab"},
      {"code page 437 kept", "caf\x82 \xC4\xC4 \xFF", false, "caf\x82 \xC4\xC4 \xFF"},
      {"code page 437 controls",
       "a\x01"
       "b\tc",
       false, "ab      c"},
      {"UTF-8 converted",
       "\xE2\x80\x9C"
       "caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x94 \xE2\x80\xA6",
       true, "\"caf\x82\" - ..."},
      {"tab after a wide transliteration", "\xE2\x80\xA6\tx", true, "...     x"},
      {"no-break space at the end", "x\xC2\xA0", true, "x"},
  };
  Cp437Conversion conversion;
  for (const auto& c : cases) {
    LineCleaner cleaner(conversion);
    // out already holds "kept|", so tab stops, overstrikes and the trimming of trailing blanks
    // must count from where the line starts and leave the earlier text alone.
    std::string out = "kept|";
    cleaner.Clean(c.raw, c.utf8, out);
    EXPECT_EQ(out, "kept|" + c.cleaned) << c.name;
  }
}

// Plain lines are recognised eight bytes at a time: a byte that needs care
// is found at every place in a word, and only such a byte.
TEST(LineCleaningTest, EveryByteThatNeedsCareIsFoundWhereverItIs) {
  Cp437Conversion conversion;
  const struct {
    char byte;
    std::string kept;
  } bytes[] = {{'\x00', ""},     {'\x1F', ""}, {'\x7F', ""}, {'\x80', "\x80"},
               {'\xFF', "\xFF"}, {' ', " "},   {'~', "~"},   {'!', "!"}};
  for (const auto& b : bytes) {
    // An 18-byte line with the probe at positions 0 to 16 covers every place in the first and
    // second eight-byte words and the byte-by-byte tail. A control byte drops out, leaving 17
    // bytes; any other byte stays, since utf8 is false.
    for (std::size_t at = 0; at < 17; ++at) {
      std::string raw(18, 'a');
      raw[at] = b.byte;
      std::string expected = std::string(at, 'a') + b.kept + std::string(17 - at, 'a');
      LineCleaner cleaner(conversion);
      std::string out;
      cleaner.Clean(raw, false, out);
      EXPECT_EQ(out, expected) << static_cast<int>(static_cast<unsigned char>(b.byte)) << " at " << at;
    }
  }
}

// The two curly quotes and the ellipsis are transliterated (3); the check mark and the ideograph
// are replaced (2); e acute counts as neither. A code page 437 line adds nothing, and Reset sets
// both counters back to zero.
TEST(LineCleaningTest, CountsWhatWasNotInTheCodePage) {
  Cp437Conversion conversion;
  LineCleaner cleaner(conversion);
  std::string out;
  // e acute is in the code page; the quotation marks and the ellipsis are
  // transliterated; the check mark and the ideograph have no likeness.
  cleaner.Clean(
      "\xE2\x80\x9C"
      "caf\xC3\xA9\xE2\x80\x9D\xE2\x80\xA6 \xE2\x9C\x93 \xE6\x97\xA5",
      true, out);
  EXPECT_EQ(out, "\"caf\x82\"... ? ?");
  EXPECT_EQ(cleaner.transliterated(), 3);
  EXPECT_EQ(cleaner.replaced(), 2);
  cleaner.Clean("caf\x82", false, out);
  EXPECT_EQ(cleaner.transliterated(), 3);
  EXPECT_EQ(cleaner.replaced(), 2);
  cleaner.Reset();
  cleaner.Clean("\xE2\x9C\x93", true, out);
  EXPECT_EQ(cleaner.transliterated(), 0);
  EXPECT_EQ(cleaner.replaced(), 1);
}

}  // namespace
}  // namespace pithy
