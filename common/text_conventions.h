// Texts, numbers and lines as both programs handle them.
//
// A text is a byte string of code page 437; control bytes and bytes above 127
// pass every operation unchanged. Nothing here depends on the locale.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/fault.h"

namespace pithy {

using Text = std::string;

// The longest text there is; one byte more is kOutOfTextSpace.
constexpr std::size_t kMaxText = 32767;

// kOutOfTextSpace when the text is over the limit.
void CheckText(std::size_t length);
// Appends with the limit enforced: the target is unchanged on a fault.
void AppendText(Text& target, std::string_view piece);

// --- Numbers as text -------------------------------------------------------

// " 42", " 0", "-7": the sign position is a blank for values of 0 or more.
Text NumberText(long long value);
// Seven significant digits, fixed point, no trailing zeros, no leading "0"
// before the point: 2.26 -> " 2.26", 0.02 -> " .02", 3 -> " 3".
Text RealText(float value);
// Upper-case hexadecimal without prefix or leading zeros; "0" for zero.
// kIllegalCall for a negative value.
Text HexText(long long value);

// Leading blanks, an optional sign, digits with at most one point; stops at
// the first byte that cannot continue the number. No digit read gives 0.
double TextToNumber(std::string_view text);

enum class IntKind { kShort, kLong };
// Nearest integer, halfway to even; kOverflow when it does not fit the kind.
long RoundToInteger(double value, IntKind kind);
// Largest whole number not above the value.
double FloorOf(double value);
// Whole-number division truncating towards zero; kDivisionByZero on a zero divisor.
long IntDiv(long dividend, long divisor);
// Remainder with the sign of the dividend; kDivisionByZero on a zero divisor.
long IntMod(long dividend, long divisor);

// --- Text operations --------------------------------------------------------

// Only the bytes "a".."z" change.
Text UpperCase(std::string_view text);
// Position from 1 of the first occurrence, 0 when none. An empty text to find
// is found at 1 of any non-empty text; nothing is found in the empty text.
long FindText(std::string_view searched, std::string_view find);
// The pieces are cut to what the text holds.
Text LeftText(std::string_view text, long count);
Text RightText(std::string_view text, long count);
Text MidText(std::string_view text, long start);
Text MidText(std::string_view text, long start, long count);
// A one-byte text of any code 0..255.
Text CharText(int code);

// Fixed fields: the first width bytes of the value, blank-padded.
void StoreFixed(char* slot, std::size_t width, std::string_view value);
Text ReadFixed(const char* slot, std::size_t width);
// The value without its trailing blanks (how a path field names a file).
Text TrimTrailingBlanks(std::string_view text);
// Leading and trailing blanks dropped.
Text TrimBlanks(std::string_view text);

// The character of the UTF-8 sequence at the start of bytes, and the
// sequence's length; 0 when none starts there (a stray or cut-short byte, an
// overlong form, a surrogate, a value past U+10FFFF).
std::size_t DecodeUtf8(std::string_view bytes, char32_t& character);

// A name (of a file, of a terminal type) as the console and the log show it:
// every control byte (0 to 31 and 127) is a "?", so that a crafted name
// cannot move the cursor, erase its own line or start an escape sequence.
// Bytes above 127 are code page 437 characters and stay. For a reader of
// UTF-8 (a terminal, log or mail in a UTF-8 locale) the C1 controls are "?"
// too: a byte from 128 to 159 that is no part of a UTF-8 character (0x9B
// starts a sequence as ESC [ does), and the characters U+0080 to U+009F;
// every other character stays, so that a name in UTF-8 reads as it is.
Text ShownName(std::string_view name, bool utf8Reader = false);

// --- Writes -----------------------------------------------------------------

// One item of a write: a text byte for byte, or a number in its item form
// (its number text and one trailing blank). The constructors are implicit on
// purpose: a write lists its items inline, {"Quote number:", number, ...}.
class Item {
 public:
  Item(std::string_view text) : bytes_(text) {}
  Item(const char* text) : bytes_(text) {}
  Item(const Text& text) : bytes_(text) {}
  Item(int value) : bytes_(NumberText(value) + " ") {}
  Item(long value) : bytes_(NumberText(value) + " ") {}
  Item(long long value) : bytes_(NumberText(value) + " ") {}
  Item(float value) : bytes_(RealText(value) + " ") {}
  const Text& bytes() const { return bytes_; }

 private:
  Text bytes_;
};

// Marks a write that ends without a line end.
enum class LineEnd { kNewLine, kContinue };
constexpr LineEnd kContinue = LineEnd::kContinue;

// The bytes a write of the items puts out: the items in order, then CR LF
// unless continued.
Text FormatItems(std::initializer_list<Item> items, LineEnd end = LineEnd::kNewLine);

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kEndOfData = 26;
inline const Text kCRLF = "\r\n";

}  // namespace pithy
