#include "quote/cp437_conversion.h"

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace pithy {
namespace {

using Kind = Cp437Conversion::Kind;

TEST(Cp437ConversionTest, CharactersOfTheCodePageLookAlikesAndTheRest) {
  const struct {
    char32_t character;
    std::string bytes;
    Kind kind;
  } cases[] = {
      {0x00E9, "\x82", Kind::kDirect},          // e acute
      {0x00FC, "\x81", Kind::kDirect},          // u diaeresis
      {0x00A3, "\x9C", Kind::kDirect},          // pound sign
      {0x2500, "\xC4", Kind::kDirect},          // box drawing, light horizontal
      {0x2554, "\xC9", Kind::kDirect},          // box drawing, double down and right
      {0x00BD, "\xAB", Kind::kDirect},          // one half
      {0x201C, "\"", Kind::kTransliterated},    // left double quotation mark
      {0x201D, "\"", Kind::kTransliterated},    // right double quotation mark
      {0x2018, "'", Kind::kTransliterated},     // left single quotation mark
      {0x2019, "'", Kind::kTransliterated},     // right single quotation mark
      {0x2013, "-", Kind::kTransliterated},     // en dash
      {0x2014, "-", Kind::kTransliterated},     // em dash: one hyphen, not iconv's two
      {0x2026, "...", Kind::kTransliterated},   // horizontal ellipsis
      {0x00A0, " ", Kind::kTransliterated},     // no-break space: a blank, not byte 255
      {0x20AC, "EUR", Kind::kTransliterated},   // euro sign
      {0x0101, "a", Kind::kTransliterated},     // a with macron: the bare letter
      {0x0142, "l", Kind::kTransliterated},     // l with stroke
      {0x03B2, "\xE1", Kind::kTransliterated},  // beta: the code page's sharp s glyph
      {0x03BC, "\xE6", Kind::kTransliterated},  // mu: the micro sign
      {0x0301, "", Kind::kTransliterated},      // a combining accent alone
      {0xFEFF, "", Kind::kTransliterated},      // byte order mark
      {0x2713, "?", Kind::kReplaced},           // check mark
      {0x65E5, "?", Kind::kReplaced},           // a CJK ideograph
      {0x263A, ":)", Kind::kTransliterated},    // smiley: byte 1 is a control, never written
      {0x1F600, "?", Kind::kReplaced},          // an emoji, outside the BMP
  };
  Cp437Conversion conversion;
  for (const auto& c : cases) {
    const Cp437Conversion::Result& result = conversion.Convert(c.character);
    EXPECT_EQ(result.bytes, c.bytes) << std::hex << static_cast<unsigned>(c.character);
    EXPECT_EQ(result.kind, c.kind) << std::hex << static_cast<unsigned>(c.character);
  }
}

// iconv's table and the one the screen draws with agree on every printable
// byte above 127; byte 255, the no-break space, is written as a blank.
TEST(Cp437ConversionTest, EveryGlyphOfTheCodePageComesBackAsItsByte) {
  Cp437Conversion conversion;
  for (int byte = 128; byte < 255; ++byte) {
    const Cp437Conversion::Result& result = conversion.Convert(Cp437Glyph(static_cast<unsigned char>(byte)));
    EXPECT_EQ(result.bytes, std::string(1, static_cast<char>(byte))) << byte;
    EXPECT_EQ(result.kind, Kind::kDirect) << byte;
  }
}

// Transliteration follows the thread's locale while it runs; the caller's
// locale is given back, and the caller's choice does not change the answer.
TEST(Cp437ConversionTest, TheCallersLocaleNeitherCountsNorChanges) {
  const locale_t plain = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  ASSERT_NE(plain, static_cast<locale_t>(nullptr));
  const locale_t before = uselocale(plain);
  {
    Cp437Conversion conversion;
    EXPECT_EQ(conversion.Convert(0x0101).bytes, "a");
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), plain);
  }
  uselocale(before);
  freelocale(plain);
}

}  // namespace
}  // namespace pithy
