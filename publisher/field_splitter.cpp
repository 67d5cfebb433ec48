#include "publisher/field_splitter.h"

#include <stdexcept>

namespace pithy {

TextArray::TextArray(long lower, long upper) : lower_(lower) {
  if (upper < lower - 1) throw std::out_of_range("TextArray: upper bound below lower bound");
  slots_.resize(static_cast<std::size_t>(upper - lower + 1));
}

std::size_t TextArray::Offset(long index) const {
  if (index < lower() || index > upper()) throw std::out_of_range("TextArray: index out of bounds");
  return static_cast<std::size_t>(index - lower_);
}

namespace {

bool IsDelimiter(char c, std::string_view delimiters) {
  return FindText(delimiters, std::string_view(&c, 1)) != 0;
}

// The first position from start (counted from 1) whose character is, or is
// not, a delimiter; the length + 1 when there is none.
long FirstWhere(const Text& text, long start, std::string_view delimiters, bool delimiter) {
  const long n = static_cast<long>(text.size());
  long at = start;
  while (at <= n && IsDelimiter(text[static_cast<std::size_t>(at - 1)], delimiters) != delimiter) {
    ++at;
  }
  return at;
}

}  // namespace

void NextField(Text& text, std::string_view delimiters, Text& field) {
  field.clear();
  if (text.empty()) return;
  const long n = static_cast<long>(text.size());
  const long first = FirstWhere(text, 1, delimiters, false);
  const long end = FirstWhere(text, first, delimiters, true);
  const long rest = FirstWhere(text, end, delimiters, false);
  if (first > n) {
    text.clear();
    return;
  }
  // A field that runs to the end leaves end and rest at n + 1, where the
  // pieces give the rest of the text and the empty text.
  field = MidText(text, first, end - first);
  text = MidText(text, rest);
}

long SplitFields(std::string_view text, std::string_view delimiters, TextArray& fields) {
  Text working(text);
  long filled = 0;
  for (long slot = fields.lower(); slot <= fields.upper(); ++slot) {
    NextField(working, delimiters, fields[slot]);
    if (fields[slot].empty()) break;
    ++filled;
  }
  return filled;
}

}  // namespace pithy
