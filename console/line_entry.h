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

// The longest line an entry takes; further keys are ignored.
constexpr std::size_t kMaxEntry = 255;

// LineEntry: the prompt at the cursor ("? " after it when question is set),
// then keys up to Enter, shown as typed (Backspace takes the last one back);
// Enter moves to column 1 of the next row. A text target gets the line
// without leading and trailing blanks. A number target wants one number
// (sign, digits, point), blanks around it aside; the empty line is 0.
// A line that is not a number, or a number its target cannot hold, is
// refused with a one-line notice and the entry starts again from the prompt.
void LineEntry(Console& console, std::string_view prompt, bool question, Text& target);
void LineEntry(Console& console, std::string_view prompt, bool question, FixedField target);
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
