/*
 * Checks Reflow. Flow loads the lines into a QuoteLines, reflows them to the width and copies the
 * result out as strings.
 */
#include "quote/reflow.h"

#include <gtest/gtest.h>

#include <vector>

namespace pithy {
namespace {

std::vector<std::string> Flow(const std::vector<std::string>& lines, std::size_t width) {
  QuoteLines in;
  for (const auto& line : lines) in.Add(line);
  QuoteLines out;
  Reflow(in, width, out);
  std::vector<std::string> result;
  for (std::size_t i = 0; i < out.size(); ++i) result.emplace_back(out[i]);
  return result;
}

// Example: "abcdefghij xy" at width 4 has no blank among its first 4 bytes, so it is cut at 4 into
// "abcd" and "efgh". "ij xy" is then 5 wide, so it breaks at its blank into "ij" and "xy". Ten
// blanks of indentation at width 12 go, because 10 * 2 >= 12.
TEST(ReflowTest, LinesBreakAtTheLastBlankThatFits) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* name;
    Lines lines;
    std::size_t width;
    Lines flowed;
  } cases[] = {
      {"fits", {"one two", "three"}, 7, {"one two", "three"}},
      {"break at a blank", {"one two three"}, 9, {"one two", "three"}},
      {"blank exactly after the width", {"one two three"}, 7, {"one two", "three"}},
      {"several blanks at the break go", {"one   two"}, 5, {"one", "two"}},
      {"a word wider than the line is cut", {"abcdefghij xy"}, 4, {"abcd", "efgh", "ij", "xy"}},
      {"indentation is kept",
       {"    -- an author of some note"},
       16,
       {"    -- an author", "    of some note"}},
      {"deep indentation goes", {"          word word"}, 12, {"word word"}},
      {"deep indentation goes, then the break", {"        one two three"}, 10, {"one two", "three"}},
      {"the indentation is no place to break", {"  abcdefgh"}, 6, {"  abcd", "  efgh"}},
      {"empty and blank lines stay", {"", " "}, 3, {"", " "}},
  };
  for (const auto& c : cases) EXPECT_EQ(Flow(c.lines, c.width), c.flowed) << c.name;
}

}  // namespace
}  // namespace pithy
