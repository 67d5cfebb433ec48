/*
 * Table-driven checks of the two conversions. High bytes become UTF-8 glyphs while control bytes
 * stay as they are. UTF-8 goes back to bytes with a count of the characters the page lacks, and
 * invalid input leaves the outputs unchanged.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

namespace pithy {
namespace {

TEST(Cp437ToUtf8Test, HighBytesBecomeTheirGlyphsAndTheRestStays) {
  const struct {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"plain ASCII", "Be kind.", "Be kind."},
      {"umlauts",
       "geh\x94rig, Ph\x84nomen, gl\x81"
       "cklich",
       "gehörig, Phänomen, glücklich"},
      {"the frame square", "\xFE PITHYDAY 4.03 \xFE", "\u25A0 PITHYDAY 4.03 \u25A0"},
      {"box drawing and the last byte", "\xC9\xCD\xBB\xFF", "╔═╗\u00A0"},
      {"line ends and a colour sequence stay", "\x1B[31;44;1m\xFE\r\nx\n\x1B[0m",
       "\x1B[31;44;1m\u25A0\r\nx\n\x1B[0m"},
      {"control bytes and DEL stay controls", std::string("\x01\x07\x1A\x7F\0", 5),
       std::string("\x01\x07\x1A\x7F\0", 5)},
      {"the first high byte", "\x80", "Ç"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUtf8(c.bytes), c.utf8) << c.name;
}

// Every byte from 128 up has a glyph of its own, and the glyph's UTF-8 is
// what Cp437ToUtf8 writes for it.
TEST(Cp437ToUtf8Test, EachHighByteAsItsGlyph) {
  // Covers all 128 high bytes, comparing the conversion with AppendUtf8 of the glyph directly.
  for (int byte = 128; byte < 256; ++byte) {
    std::string glyph;
    AppendUtf8(glyph, Cp437Glyph(static_cast<unsigned char>(byte)));
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(byte))), glyph) << byte;
    // Every high glyph lies outside ASCII, so its UTF-8 takes at least two bytes; a one-byte
    // result would mean the byte passed through unconverted.
    EXPECT_GE(glyph.size(), 2u) << byte;
  }
}

TEST(Utf8ToCp437Test, EachCharacterAsItsByteOrAQuestionMark) {
  const struct {
    const char* name;
    std::string utf8;
    bool valid;
    std::string cp437;
    std::size_t missing;
  } cases[] = {
      {"ASCII", "Joe's Board", true, "Joe's Board", 0},
      {"umlauts", "Müller's Größe", true,
       "M\x81ller's Gr\x94\xE1"
       "e",
       0},
      {"box drawing and the square", "╔■╝", true, "\xC9\xFE\xBC", 0},
      {"characters the code page lacks", "Łódź €5", true,
       "?\xA2"
       "d? ?5",
       3},
      {"control characters stay", "a\tb\x1B", true, "a\tb\x1B", 0},
      {"code page 437 bytes are no UTF-8", "M\x81ller", false, "", 0},
      {"nothing", "", true, "", 0},
  };
  for (const auto& c : cases) {
    // Sentinel values show whether a failing call wrote to the outputs.
    std::string cp437 = "untouched";
    std::size_t missing = 99;
    EXPECT_EQ(Utf8ToCp437(c.utf8, cp437, missing), c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(cp437, c.cp437) << c.name;
      EXPECT_EQ(missing, c.missing) << c.name;
      // Back to UTF-8 it reads as written, but for the "?".
      if (c.missing == 0) {
        // The round trip is exact only when nothing became "?".
        EXPECT_EQ(Cp437ToUtf8(cp437), c.utf8) << c.name;
      }
    } else {
      EXPECT_EQ(cp437, "untouched") << c.name;
    }
  }
}

}  // namespace
}  // namespace pithy
