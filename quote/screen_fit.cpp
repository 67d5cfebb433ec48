/*
 * FindMarker reads the source line by line through LineReader and counts the lines before the
 * first line that holds the marker and the lines after it. When no line holds the marker, every
 * line counts as above. ParseScreenSize splits the text at its first 'x' and reads each side as a
 * whole decimal number from 1 to 1000.
 */
#include "quote/screen_fit.h"

#include <charconv>

#include "common/line_reader.h"
#include "common/text_conventions.h"

namespace pithy {

MarkerPlace FindMarker(platform::File& source, std::string_view marker) {
  LineReader reader(source);
  MarkerPlace place;
  Text line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (place.found) {
      ++place.below;
    } else if (FindText(line, marker) != 0) {
      place.found = true;
    } else {
      ++place.above;
    }
  }
  return place;
}

bool ParseScreenSize(std::string_view text, std::size_t& rows, std::size_t& columns) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto number = [](std::string_view digits, std::size_t& n) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // from_chars takes no sign or blank, and the end check refuses any trailing text. So "25x80x1"
    // fails on "80x1", and "25 x 80" fails on "25 ".
    return error == std::errc() && end == digits.data() + digits.size() && n >= 1 && n <= 1000;
  };
  return number(text.substr(0, x), rows) && number(text.substr(x + 1), columns);
}

}  // namespace pithy
