/*
 * Implements the text and number conventions. It converts numbers to and from text, rounds and
 * divides integers with faults in place of overflow or division by zero, and cuts pieces of text
 * at 1-based positions. It also stores blank-padded fixed fields and decodes UTF-8 so that
 * ShownName can turn control characters into "?". Errors are thrown as Fault with a code such as
 * kOutOfTextSpace, kIllegalCall, kOverflow or kDivisionByZero. No function keeps state, so they
 * can be called in any order.
 */
#include "common/text_conventions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pithy {

void CheckText(std::size_t length) {
  if (length > kMaxText) throw Fault(kOutOfTextSpace);
}

void AppendText(Text& target, std::string_view piece) {
  // The check comes before the append, so on a fault target keeps its old content: a text of 32766
  // bytes takes one more byte, and the next byte faults.
  CheckText(target.size() + piece.size());
  target.append(piece);
}

Text NumberText(long long value) {
  // Built by hand so that the most negative value needs no special case.
  char digits[24];
  int n = 0;
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // Digits come out least significant first and are reversed below; the do-while makes zero give
  // "0".
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  Text text(1, value < 0 ? '-' : ' ');
  while (n > 0) text.push_back(digits[--n]);
  return text;
}

Text RealText(float value) {
  const double v = value;
  if (std::isnan(v)) return " NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : " Inf";
  if (v == 0) return " 0";
  // The decimal exponent after rounding to seven significant digits tells how
  // many of those digits stand after the point.
  char scientific[32];
  // %.6e rounds to seven significant digits and shows the exponent after that rounding. For 33.33
  // it gives "3.333000e+01", so the exponent is 1, there are 5 decimals, the fixed form is
  // "33.33000", and trimming leaves "33.33".
  std::snprintf(scientific, sizeof scientific, "%.6e", std::fabs(v));
  const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
  // From exponent 6 up, all seven digits stand before the point, so there are no decimals and the
  // value prints whole.
  const int decimals = exponent >= 6 ? 0 : 6 - exponent;
  char fixed[64];
  std::snprintf(fixed, sizeof fixed, "%.*f", decimals, std::fabs(v));
  Text digits = fixed;
  // Zeros are trimmed only after a point, so 130 keeps its zero.
  if (digits.find('.') != Text::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  // A lone leading zero before the point goes, so "0.02" becomes ".02".
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  if (digits == "0") return " 0";
  return (v < 0 ? "-" : " ") + digits;
}

Text HexText(long long value) {
  if (value < 0) throw Fault(kIllegalCall);
  static const char kDigits[] = "0123456789ABCDEF";
  Text text;
  do {
    // Each digit is put in front, so 79 gives "F", then "4F".
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

double TextToNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string number;
  // Only the first point is taken; a second point ends the number, so "1.2.3" reads as 1.2.
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      number.push_back(c);
      digit = true;
    } else if (c == '.' && !point) {
      number.push_back(c);
      point = true;
    } else {
      break;
    }
  }
  // A sign or a point with no digit, such as "-" or "-.", gives 0.
  if (!digit) return 0;
  // A bare leading point gets a zero in front, so ".5" is parsed as "0.5".
  if (number.front() == '.') number.insert(number.begin(), '0');
  double value = 0;
  // from_chars ignores the locale, so the point is always '.'.
  std::from_chars(number.data(), number.data() + number.size(), value);
  if (value == 0) return 0;  // "-0" is plain 0
  return negative ? -value : value;
}

long RoundToInteger(double value, IntKind kind) {
  // NaN fails every comparison in the range check, so it is turned away first.
  if (std::isnan(value)) throw Fault(kOverflow);
  // nearbyint rounds halfway cases to even in the default rounding mode.
  const double rounded = std::nearbyint(value);
  // The range is checked on the rounded value: 32767.4 rounds to 32767 and fits, while 32767.5
  // rounds to the even 32768 and overflows.
  const double low = kind == IntKind::kShort ? -32768.0 : -2147483648.0;
  const double high = kind == IntKind::kShort ? 32767.0 : 2147483647.0;
  if (rounded < low || rounded > high) throw Fault(kOverflow);
  return static_cast<long>(rounded);
}

double FloorOf(double value) { return std::floor(value); }

long IntDiv(long dividend, long divisor) {
  if (divisor == 0) throw Fault(kDivisionByZero);
  // Built-in division truncates toward zero, so -7 / 2 is -3; likewise -7 % 2 is -1.
  return dividend / divisor;
}

long IntMod(long dividend, long divisor) {
  if (divisor == 0) throw Fault(kDivisionByZero);
  return dividend % divisor;
}

Text UpperCase(std::string_view text) {
  Text upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

long FindText(std::string_view searched, std::string_view find) {
  // Returning early matters: find of an empty text in an empty text would match at 0 and report 1.
  if (searched.empty()) return 0;
  const std::size_t at = searched.find(find);
  // The 0-based position becomes 1-based: MARK in "x MARK y" is found at 2 and reported as 3.
  return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

Text LeftText(std::string_view text, long count) {
  if (count <= 0) return {};
  // substr cuts the count to the text, so a count of 5 on "abc" gives "abc".
  return Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text RightText(std::string_view text, long count) {
  if (count <= 0) return {};
  const auto n = static_cast<std::size_t>(count);
  // A count at or past the size gives the whole text, so no start before 0 is computed.
  return n >= text.size() ? Text(text) : Text(text.substr(text.size() - n));
}

Text MidText(std::string_view text, long start) {
  // A start past the end gives empty here, which also keeps substr from throwing out_of_range.
  if (start < 1 || static_cast<std::size_t>(start) > text.size()) return {};
  return Text(text.substr(static_cast<std::size_t>(start - 1)));
}

Text MidText(std::string_view text, long start, long count) {
  if (count <= 0) return {};
  // The start is applied first, then the count: start 3 and count 9 on "abcd" give "cd".
  return LeftText(MidText(text, start), count);
}

Text CharText(int code) {
  if (code < 0 || code > 255) throw Fault(kIllegalCall);
  return Text(1, static_cast<char>(code));
}

void StoreFixed(char* slot, std::size_t width, std::string_view value) {
  // The value is cut at width and the rest blank-filled, so all width bytes of slot are written.
  const std::size_t n = value.size() < width ? value.size() : width;
  std::memcpy(slot, value.data(), n);
  std::memset(slot + n, ' ', width - n);
}

// The padding blanks stay; TrimTrailingBlanks recovers the stored value.
Text ReadFixed(const char* slot, std::size_t width) { return Text(slot, width); }

Text TrimTrailingBlanks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return Text(text.substr(0, n));
}

Text TrimBlanks(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  return TrimTrailingBlanks(text.substr(first));
}

std::size_t DecodeUtf8(std::string_view bytes, char32_t& character) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length;
  char32_t c;
  char32_t least;
  if (lead < 0x80) {
    character = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07u;
    least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short gives 0, and no byte past the view is read.
  if (bytes.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(bytes[k]);
    if ((byte & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 BC gives (0x03 << 6) | 0x3C = 0xFC.
    c = (c << 6) | (byte & 0x3Fu);
  }
  // least rejects overlong forms: E0 80 AF decodes to 0x2F, which is below 0x800.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  character = c;
  return length;
}

Text ShownName(std::string_view name, bool utf8Reader) {
  Text shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    // Control bytes become "?" for every reader, before any decoding.
    if (byte < 32 || byte == 127) {
      shown += '?';
      ++at;
      continue;
    }
    char32_t character = 0;
    // Decoding happens only for a UTF-8 reader and only from a byte of 128 or more.
    const std::size_t length = byte < 128 || !utf8Reader ? 0 : DecodeUtf8(name.substr(at), character);
    if (length == 0) {
      // An undecodable byte stays unless it is in 128..159 for a UTF-8 reader: in E2 82 the
      // cut-short lead stays and 0x82 becomes "?".
      shown += byte >= 128 && byte < 160 && utf8Reader ? '?' : static_cast<char>(byte);
      ++at;
    } else {
      // ASCII never gets here, so a character below U+00A0 is one of U+0080..U+009F, and all its
      // bytes become one "?".
      if (character < 0xA0) {
        shown += '?';
      } else {
        shown.append(name.substr(at, length));
      }
      at += length;
    }
  }
  return shown;
}

Text FormatItems(std::initializer_list<Item> items, LineEnd end) {
  Text bytes;
  for (const Item& item : items) bytes += item.bytes();
  // CR LF goes after the last item; line ends inside an item pass through unchanged.
  if (end == LineEnd::kNewLine) bytes += kCRLF;
  return bytes;
}

}  // namespace pithy
