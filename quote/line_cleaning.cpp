#include "quote/line_cleaning.h"

#include <cstdint>
#include <cstring>

#include "common/text_conventions.h"

namespace pithy {

namespace {

constexpr std::size_t kTabStop = 8;

bool Plain(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// Printable ASCII throughout, looked at eight bytes at a time: nearly every
// line of a collection is.
bool AllPlain(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    // A byte below 32 borrows into its high bit; one of 127 or more has it
    // set after adding 1 (255 carries, but has it set already).
    const std::uint64_t control = (w - kOnes * 0x20) & ~w & kHighs;
    const std::uint64_t high = ((w + kOnes) | w) & kHighs;
    if ((control | high) != 0) return false;
  }
  for (; i < bytes.size(); ++i) {
    if (!Plain(static_cast<unsigned char>(bytes[i]))) return false;
  }
  return true;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Eight ASCII bytes at a time: most of a collection is plain text.
    if (bytes.size() - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    char32_t c;
    const std::size_t n = DecodeUtf8(bytes.substr(i), c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void LineCleaner::Put(std::string& out, std::size_t start, char byte) {
  const std::size_t at = start + column_;
  if (at < out.size()) {
    // Struck over: an underline keeps the character it underlines.
    char& there = out[at];
    if (!(byte == '_' && there != ' ')) there = byte;
  } else {
    out.append(at - out.size(), ' ');
    out += byte;
  }
  ++column_;
}

void LineCleaner::Clean(std::string_view raw, bool utf8, std::string& out) {
  const std::size_t start = out.size();
  if (AllPlain(raw)) {
    out.append(raw);
  } else {
    column_ = 0;
    std::size_t i = 0;
    while (i < raw.size()) {
      char32_t c = static_cast<unsigned char>(raw[i]);
      std::size_t n = 1;
      if (utf8 && c >= 0x80) n = DecodeUtf8(raw.substr(i), c);
      if (n == 0) {
        // A caller that did not look first: a byte that starts no character.
        n = 1;
        c = 0xFFFD;
      }
      i += n;
      if (c == '\t') {
        column_ = (column_ / kTabStop + 1) * kTabStop;
      } else if (c == '\b') {
        if (column_ > 0) --column_;
      } else if (c == '\r') {
        Put(out, start, ' ');
      } else if (c < 0x20 || c == 0x7F || (utf8 && c >= 0x80 && c < 0xA0)) {
        // Other controls: a bell, a form feed, escape.
      } else if (c < 0x80 || !utf8) {
        if (start + column_ == out.size()) {
          out += static_cast<char>(c);
          ++column_;
        } else {
          Put(out, start, static_cast<char>(c));
        }
      } else {
        const Cp437Conversion::Result& result = conversion_.Convert(c);
        if (result.kind == Cp437Conversion::Kind::kTransliterated) ++transliterated_;
        if (result.kind == Cp437Conversion::Kind::kReplaced) ++replaced_;
        for (const char b : result.bytes) Put(out, start, b);
      }
    }
  }
  std::size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
}

}  // namespace pithy
