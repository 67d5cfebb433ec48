// What the publisher would trip on in a quote file, found by reading it as
// the publisher does.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace pithy {

// Appends to report one line (ended by LF) for each thing in the file that
// would fail, in the form "NAME:LINE: what", with lines numbered as an
// editor numbers them; then a last line with the number of complete quotes.
// True when nothing would fail. Reads the file once, one line at a time.
bool CheckQuoteFile(platform::File& file, std::string_view name, std::string& report);

// The quote count as reindexing stores it, and the count before it was made
// to fit the field.
struct QuoteCountResult {
  long counted;
  long stored;
};
QuoteCountResult CountQuoteFile(platform::File& file);

}  // namespace pithy
