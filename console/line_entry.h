// LineEntry: a typed line at the cursor, converted for its target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text_conventions.h"
#include "console/console.h"

namespace pithy {

// A slot of a record that takes a value by the fixed-field rule.
struct FixedField {
  char* slot;
  std::size_t width;
};

// A fixed field that names a file: it takes the name as the file system
// wants it. A character typed on a UTF-8 terminal goes in as the bytes the
// terminal sent for it, shown by its code page 437 glyph, or "?" where the
// page has none; elsewhere a typed byte goes in as it is. A key that would
// take the line as typed past the width in bytes is refused with the bell,
// so nothing is cut when the line is stored.
struct FileNameField {
  char* slot;
  std::size_t width;
};

// The key that empties the line being typed (Ctrl-U).
constexpr char kEmptyLineKey = 21;

// LineEntry: the prompt at the cursor ("? " after it when question is set),
// then keys up to Enter, shown as typed; Enter moves to column 1 of the next
// row. The line is a field of its row, from the cursor after the prompt to
// column 79, and never grows past it: a key that does not fit is refused
// with the bell, as is a typed character that code page 437 lacks. A
// character goes in at the field's cursor; Left, Right, Home and End move
// the cursor, Backspace and Delete take the character before or at it back,
// Ctrl-U empties the field; Esc and the other keys do nothing.
// A text target gets the line without leading and trailing blanks. A number
// target wants one number (sign, digits, point), blanks around it aside; the
// empty line is 0. A line that is not a number, or a number its target
// cannot hold, is refused with a one-line notice and the entry starts again
// from the prompt.
void LineEntry(Console& console, std::string_view prompt, bool question, Text& target);
void LineEntry(Console& console, std::string_view prompt, bool question, FixedField target);
void LineEntry(Console& console, std::string_view prompt, bool question, FileNameField target);
// Rounded to single precision.
void LineEntry(Console& console, std::string_view prompt, bool question, float& target);
// Rounded to the nearest integer, halfway to even.
void LineEntry(Console& console, std::string_view prompt, bool question, std::int32_t& target);

// How a typed line converts for a 32-bit whole-number target: the same
// rule for the screen's entry and for a value given on the command line.
enum class NumberEntryVerdict { kTaken, kNotANumber, kTooLarge };
// Sets value only when the line is taken.
NumberEntryVerdict LongEntryValue(std::string_view line, std::int32_t& value);

// The notices of a refused number entry.
inline constexpr char kNotANumberNotice[] = "Please type a number - try again.";
inline constexpr char kNumberTooLargeNotice[] = "That number is too large - try again.";

}  // namespace pithy
