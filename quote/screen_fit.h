// How many lines of a quote fit a board's screen: the publisher puts the
// quote, its date and day lines and the credit lines in place of the marker
// line of each source, and the source's other lines stay around them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace pithy {

// The lines the publisher adds after a quote at most: the empty line and the
// date line, two lines of day information, two credit lines.
constexpr std::size_t kBlockLines = 6;

// The lines of a source around its first marker line, read as the publisher
// reads a source.
struct MarkerPlace {
  bool found = false;
  std::size_t above = 0;
  std::size_t below = 0;
};
MarkerPlace FindMarker(platform::File& source, std::string_view marker);

struct ScreenFit {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::size_t blockLines = kBlockLines;
  MarkerPlace place;  // none found: a screen of the quote block alone

  // The most lines a quote may have; 0 when none fits.
  std::size_t QuoteLines() const {
    const std::size_t taken = blockLines + place.above + place.below;
    return rows > taken ? rows - taken : 0;
  }
};

// "ROWSxCOLUMNS" as in "25x80"; false when the text is not that.
bool ParseScreenSize(std::string_view text, std::size_t& rows, std::size_t& columns);

}  // namespace pithy
