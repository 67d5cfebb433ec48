/*
 * Converts between code page 437 bytes and Unicode using two tables: kLow for bytes 0..31 and
 * kHigh for bytes 128..255, with byte 127 and ASCII handled in code. Cp437Glyph and AppendUtf8
 * turn bytes into UTF-8 for output, while Cp437Byte, Utf8ToCp437 and Cp437Cells go the other way.
 * Only kHigh is searched on the way back, so a character becomes a byte only when it is ASCII or
 * one of the upper 128 glyphs.
 */
#include "console/cp437.h"

#include <array>
#include <utility>

#include "common/text_conventions.h"

namespace pithy {

namespace {

// Indexed by the byte itself, so kLow[byte] is valid for every byte below 32.
constexpr std::array<char16_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Indexed by byte - 128; its 128 entries cover every byte from 128 to 255.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

char32_t Cp437Glyph(unsigned char byte) {
  if (byte < 32) return kLow[byte];
  // 127 is checked before the ASCII branch; otherwise it would come back as the control byte
  // itself.
  if (byte == 127) return 0x2302;
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

// A linear search of kHigh that returns 128 plus the index of the first match. Glyphs of kLow and
// of byte 127, and plain ASCII, are never found, so callers handle ASCII first.
int Cp437Byte(char32_t character) {
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == character) return static_cast<int>(128 + i);
  }
  return -1;
}

// Picks 1 to 4 bytes by code point size. For example, U+00E9 gives 0xC0|(0xE9>>6)=0xC3, then
// 0x80|(0xE9&0x3F)=0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Builds into locals and assigns both outputs only after every character has decoded, so a false
// return leaves cp437 and missing as they were.
bool Utf8ToCp437(std::string_view utf8, std::string& cp437, std::size_t& missing) {
  std::string bytes;
  std::size_t lacking = 0;
  while (!utf8.empty()) {
    char32_t character = 0;
    const std::size_t length = DecodeUtf8(utf8, character);
    if (length == 0) return false;
    utf8.remove_prefix(length);
    if (character < 128) {
      bytes += static_cast<char>(character);
    } else if (const int byte = Cp437Byte(character); byte >= 0) {
      bytes += static_cast<char>(byte);
    } else {
      bytes += '?';
      ++lacking;
    }
  }
  cp437 = std::move(bytes);
  missing = lacking;
  return true;
}

// Reserves the input size because each byte yields at least one output byte; high bytes take two
// or three.
std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 128) {
      out += c;
    } else {
      AppendUtf8(out, Cp437Glyph(byte));
    }
  }
  return out;
}

std::string Cp437Cells(std::string_view utf8) {
  std::string cells;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      cells += static_cast<char>(lead);
      ++at;
      continue;
    }
    // The length of the character and the range of its second byte, which
    // rules out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length = 0;
    // low and high bound only the second byte; later continuation bytes use the full 0x80..0xBF
    // range.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    char32_t character = length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    // taken counts the bytes consumed so far, the lead included; 0 marks an invalid lead so the
    // loop below does not run.
    std::size_t taken = length == 0 ? 0 : 1;
    for (; taken > 0 && taken < length && at + taken < utf8.size(); ++taken) {
      const auto next = static_cast<unsigned char>(utf8[at + taken]);
      if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF)) break;
      character = (character << 6) | (next & 0x3Fu);
    }
    if (length == 0 || taken < length) {
      cells += '?';
      ++at;
      continue;
    }
    const int byte = Cp437Byte(character);
    cells += byte >= 0 ? static_cast<char>(byte) : '?';
    at += length;
  }
  return cells;
}

}  // namespace pithy
