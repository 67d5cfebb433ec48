/*
 * Checks NextField one call at a time, and SplitFields over a five-slot array reused across lines,
 * where a later line empties the slot it stops at and leaves the slots after it as earlier lines
 * set them.
 */
#include "publisher/field_splitter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace pithy {
namespace {

std::vector<Text> SlotsOf(const TextArray& fields) {
  std::vector<Text> slots;
  for (long i = fields.lower(); i <= fields.upper(); ++i) slots.push_back(fields[i]);
  return slots;
}

TEST(NextFieldTest, TakesOneFieldOffTheFront) {
  // The cases cover leading and repeated delimiters, an empty delimiter set that leaves the whole
  // text as one field, case-sensitive and high-byte delimiters, and blanks and tabs kept inside a
  // field.
  const struct {
    const char* text;
    const char* delimiters;
    const char *field, *rest;
  } cases[] = {
      {"  ,x,,y", ", ", "x", "y"},
      {"a,b,c", ",", "a", "b,c"},
      {",,a,,b,", ",", "a", "b,"},
      {"abc", ",", "abc", ""},
      {"abc,,,", ",", "abc", ""},
      {",,,", ",", "", ""},
      {"", ",", "", ""},
      {" a b ", "", " a b ", ""},
      {"a;b,c", ";,", "a", "b,c"},
      {"aXbxc", "x", "aXb", "c"},
      {"\xFE"
       "a\xFE"
       "b",
       "\xFE", "a", "b"},
      {"a\tb ,c", ",", "a\tb ", "c"},
  };
  for (const auto& c : cases) {
    Text text = c.text;
    // Starts stale, so each case shows that the field is replaced, not appended to.
    Text field = "stale";
    NextField(text, c.delimiters, field);
    EXPECT_EQ(field, c.field) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(SplitFieldsTest, FillsTheFiveSlotsLineAfterLine) {
  // Each case splits its lines in turn into one array of slots 1 to 5 that
  // starts empty and is never cleared, as the publisher's field array is.
  const struct {
    std::vector<const char*> lines;
    const char* delimiters;
    std::vector<Text> slots;
    long filled;  // by the last line
  } cases[] = {
      {{"a,b,c,d"}, ",", {"a", "b", "c", "d", ""}, 4},
      {{",,a,,b,"}, ",", {"a", "b", "", "", ""}, 2},
      {{"a, b ,c"}, ",", {"a", " b ", "c", "", ""}, 3},
      {{"a,b,c,d,e,f"}, ",", {"a", "b", "c", "d", "e"}, 5},
      {{"a,b,c,d", "x"}, ",", {"x", "", "c", "d", ""}, 1},
      {{"a,b,c,d,e", ""}, ",", {"", "b", "c", "d", "e"}, 0},
      {{"a,b,c,d,e", ",,,"}, ",", {"", "b", "c", "d", "e"}, 0},
      {{"a,b,c,d,e", "v,w,x,y,z"}, ",", {"v", "w", "x", "y", "z"}, 5},
      // Five slots hold fields, but only three are this line's own.
      {{"a,b,c,d,e", "v,w,x"}, ",", {"v", "w", "x", "", "e"}, 3},
      {{"a;b,c"}, ";,", {"a", "b", "c", "", ""}, 3},
      {{"a, b;c"}, "", {"a, b;c", "", "", "", ""}, 1},
  };
  // In the case "a,b,c,d" then "x", slot 1 gets "x", slot 2 is cleared by the empty field where
  // splitting stops, and slots 3 and 4 keep "c" and "d", for a count of 1.
  for (const auto& c : cases) {
    TextArray fields(1, 5);
    long filled = -1;
    for (const char* line : c.lines) filled = SplitFields(line, c.delimiters, fields);
    EXPECT_EQ(SlotsOf(fields), c.slots) << c.lines.back();
    EXPECT_EQ(filled, c.filled) << c.lines.back();
  }
}

TEST(SplitFieldsTest, AnyBounds) {
  const struct {
    long lower, upper;
    std::vector<Text> slots;
  } cases[] = {
      {-2, 0, {"a", "b", "c"}},
      {0, 5, {"a", "b", "c", "d", "", ""}},
      {7, 7, {"a"}},
      {3, 2, {}},
  };
  for (const auto& c : cases) {
    TextArray fields(c.lower, c.upper);
    SplitFields("a,b,c,d", ",", fields);
    EXPECT_EQ(SlotsOf(fields), c.slots) << c.lower << ".." << c.upper;
  }
  // Indexing one past either bound throws, and an upper bound two below the lower one is refused;
  // one below gives the empty array of the 3..2 case.
  EXPECT_THROW(TextArray(1, 5)[6], std::out_of_range);
  EXPECT_THROW(TextArray(1, 5)[0], std::out_of_range);
  EXPECT_THROW(TextArray(1, -1), std::out_of_range);
}

}  // namespace
}  // namespace pithy
