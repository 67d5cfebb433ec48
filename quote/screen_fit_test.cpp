/*
 * Tests FindMarker on sources held in memory, the arithmetic of ScreenFit::QuoteLines, and
 * ParseScreenSize.
 */
#include "quote/screen_fit.h"

#include <gtest/gtest.h>

#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

// The source is read as the publisher reads it: its convention of line ends,
// its data up to a byte 26, and the first line that holds the marker.
TEST(ScreenFitTest, LinesAroundTheFirstMarkerLine) {
  // Lines after a byte 26 are not read, so only "b" lies below the marker in the ^Z case. A second
  // marker line is simply a line below. "[quote]" does not match, and its one line counts as
  // above.
  const struct {
    const char* name;
    std::string source;
    bool found;
    std::size_t above;
    std::size_t below;
  } cases[] = {
      {"DOS", "top\r\nmiddle\r\nx [QUOTE] y\r\nend\r\n", true, 2, 1},
      {"Linux", "top\n[QUOTE]\nend\nmore\n", true, 1, 2},
      {"first line", "[QUOTE]\r\nend", true, 0, 1},
      {"last line, no line end", "a\r\nb\r\n[QUOTE]", true, 2, 0},
      {"second marker is a line below", "[QUOTE]\r\n[QUOTE]\r\n", true, 0, 1},
      {"empty lines count", "\r\n\r\n[QUOTE]\r\n\r\n", true, 2, 1},
      {"nothing after ^Z",
       "a\r\n[QUOTE]\r\nb\r\n\x1A"
       "SAUCE00\r\nmore\r\n",
       true, 1, 1},
      {"case counts", "[quote]\r\n", false, 1, 0},
      {"none", "", false, 0, 0},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem fs;
    fs.files["S"] = c.source;
    auto file = fs.Open("S", platform::Access::kInput);
    const MarkerPlace place = FindMarker(*file, "[QUOTE]");
    EXPECT_EQ(place.found, c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(place.above, c.above) << c.name;
      EXPECT_EQ(place.below, c.below) << c.name;
    }
  }
}

TEST(ScreenFitTest, RoomForTheQuote) {
  ScreenFit fit;
  fit.rows = 25;
  fit.columns = 80;
  // Trace: 25 - 6 = 19. With 4 lines above and 2 below, 25 - 12 = 13. With blockLines 0, 25 - 6 =
  // 19. With 6 rows, the 6 lines taken leave 0.
  EXPECT_EQ(fit.QuoteLines(), 19u);  // the publisher's six lines
  fit.place = {true, 4, 2};
  EXPECT_EQ(fit.QuoteLines(), 13u);
  fit.blockLines = 0;
  EXPECT_EQ(fit.QuoteLines(), 19u);
  fit.rows = 6;
  EXPECT_EQ(fit.QuoteLines(), 0u);
}

TEST(ScreenFitTest, ScreenSizes) {
  const struct {
    const char* text;
    bool valid;
    std::size_t rows;
    std::size_t columns;
  } cases[] = {
      {"25x80", true, 25, 80}, {"1x1", true, 1, 1},  {"50x132", true, 50, 132}, {"25X80", false, 0, 0},
      {"25x", false, 0, 0},    {"x80", false, 0, 0}, {"0x80", false, 0, 0},     {"25x80x1", false, 0, 0},
      {"-25x80", false, 0, 0}, {"", false, 0, 0},    {"25 x 80", false, 0, 0},
  };
  for (const auto& c : cases) {
    std::size_t rows = 0;
    std::size_t columns = 0;
    EXPECT_EQ(ParseScreenSize(c.text, rows, columns), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(rows, c.rows) << c.text;
      EXPECT_EQ(columns, c.columns) << c.text;
    }
  }
}

}  // namespace
}  // namespace pithy
