// What the publisher would trip on in a quote file, found by reading it as
// the publisher does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace pithy {

// What check looks for beyond what the publisher trips on.
struct CheckOptions {
  std::size_t maxLines = 0;  // quotes of more lines are told; 0: none
  std::size_t maxWidth = 0;  // lines wider than this are told; 0: none
};

// A kind of finding is told for this many lines, and then only counted.
constexpr long kShownPerKind = 10;

struct CheckResult {
  bool sound = true;     // nothing was found
  long complete = 0;     // quotes ended by an empty line, empty ones aside
  bool stopped = false;  // a line too long to read stopped the check
};

// Appends to report one line (ended by LF) for each thing in the file that
// would fail or that import would have mended, in the form "NAME:LINE:
// what", with lines numbered as an editor numbers them; then, for each kind
// told more than kShownPerKind times, how many more there were; then a last
// line with the number of complete quotes. Reads the file once, one line at
// a time.
CheckResult CheckQuoteFile(platform::File& file, std::string_view name, std::string& report,
                           const CheckOptions& options = {});

// The quote count as reindexing stores it, and the count before it was made
// to fit the field.
struct QuoteCountResult {
  long counted;
  long stored;
};
QuoteCountResult CountQuoteFile(platform::File& file);

}  // namespace pithy
