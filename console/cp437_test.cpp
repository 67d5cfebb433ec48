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
  for (int byte = 128; byte < 256; ++byte) {
    std::string glyph;
    AppendUtf8(glyph, Cp437Glyph(static_cast<unsigned char>(byte)));
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(byte))), glyph) << byte;
    EXPECT_GE(glyph.size(), 2u) << byte;
  }
}

}  // namespace
}  // namespace pithy
