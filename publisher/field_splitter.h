// Cutting a line into fields: runs of characters that are not delimiters.
// Leading delimiters are skipped, a run of delimiters separates like one, and
// trailing delimiters vanish, so no empty field stands between two fields;
// everything else, blanks included, belongs to its field as it stands.
#pragma once

#include <string_view>
#include <vector>

#include "common/text_conventions.h"

namespace pithy {

// A one-dimensional array of texts over any bounds, such as the publisher's
// five-slot field array of slots 1 to 5. Slots start empty.
class TextArray {
 public:
  // An upper bound of lower - 1 makes an array without slots.
  TextArray(long lower, long upper);

  long lower() const { return lower_; }
  long upper() const { return lower_ + static_cast<long>(slots_.size()) - 1; }
  // std::out_of_range outside the bounds.
  Text& operator[](long index) { return slots_[Offset(index)]; }
  const Text& operator[](long index) const { return slots_[Offset(index)]; }

 private:
  std::size_t Offset(long index) const;

  long lower_;
  std::vector<Text> slots_;
};

// Takes the next field off the front of text, leaving what follows the
// delimiters after it. The field is empty only when text held no field; text
// is then empty as well. Every character of delimiters is one, compared as
// bytes; an empty set has none.
void NextField(Text& text, std::string_view delimiters, Text& field);

// Spreads the fields of text over the slots from the lower bound up and stops
// at the first slot that gets an empty field: the slots after it keep what
// they held, so an array reused line after line carries values over from
// earlier lines. Fields beyond the last slot are dropped. Gives the number of
// slots this text filled: what a slot holds beyond it is an earlier line's.
long SplitFields(std::string_view text, std::string_view delimiters, TextArray& fields);

}  // namespace pithy
