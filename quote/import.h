// Turning collections into one quote file in the board's format: code page
// 437, CR LF after every line, an empty line after every quote.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "quote/collection_reader.h"
#include "quote/cp437_conversion.h"
#include "quote/fingerprint_set.h"
#include "quote/line_cleaning.h"
#include "quote/quote_lines.h"

namespace pithy {

// The most quotes random mode draws from: QuoteCount is a 16-bit field.
constexpr long kRandomModeQuotes = 32767;

struct ImportOptions {
  std::optional<CollectionFormat> format;  // none: each file tells, read whole
  std::size_t maxLines = 0;                // 0: no limit
  std::size_t maxWidth = 0;                // 0: no limit
  std::size_t wrap = 0;                    // 0: lines are not re-flowed
  // A quote in which more than this percentage of the characters have no
  // likeness in code page 437 is left out; 100 keeps every quote.
  std::size_t unconvertiblePercent = 0;
  long limit = 0;  // the most quotes written; 0: no limit
};

struct ImportCounts {
  long in = 0;   // entries with something to show
  long out = 0;  // quotes written
  long duplicates = 0;
  long tooManyLines = 0;   // more lines than maxLines
  long tooWide = 0;        // a line wider than maxWidth
  long tooLong = 0;        // more than a text holds, CR LF after each line
  long unconvertible = 0;  // too many characters without a likeness in code page 437
  long pastLimit = 0;      // new quotes after the limit was reached
  long skippedFiles = 0;   // inputs passed over, as the caller counts them for the summary
  // Characters of the quotes written.
  long transliterated = 0;
  long replaced = 0;
};

// What reading one collection did.
struct CollectionResult {
  std::string notText;  // why the file was passed over; empty when it was read
  CollectionFormat format = CollectionFormat::kQuotes;
  long in = 0;
  long out = 0;
};

class Importer {
 public:
  // Writes to output, which the importer does not close.
  Importer(const ImportOptions& options, platform::File& output);

  // Reads one collection to its end, in the format asked for or the one
  // that a look through the whole file finds. A file that is not text is
  // passed over.
  CollectionResult Read(platform::File& collection);
  // Writes out what is still held or buffered.
  void Flush();

  // Complete once Flush has settled the last quote.
  ImportCounts counts() const { return counts_; }

 private:
  void Take(const QuoteLines& entry, bool oversized);
  // Writes the held quote unless it was written before.
  void Settle();
  // Hands what is pending to the output file.
  void Write();

  ImportOptions options_;
  platform::File& output_;
  Cp437Conversion conversion_;
  LineCleaner cleaner_;
  FingerprintSet written_;
  ImportCounts counts_;
  // Kept from one quote to the next for their storage.
  QuoteLines entry_;
  QuoteLines cleaned_;
  QuoteLines quote_;
  QuoteLines reflowed_;
  std::string joined_;
  std::string held_;  // the last quote taken, written or not when the next one comes
  std::uint64_t heldFingerprint_ = 0;
  long heldTransliterated_ = 0;
  long heldReplaced_ = 0;
  bool holding_ = false;
  std::string pending_;
};

// The lines of standard error that tell what an import did, each ended by LF:
// quotes in and out, what was left out and why, the characters converted,
// and a warning when random mode cannot draw every quote.
std::string ImportSummary(const ImportCounts& counts, const ImportOptions& options);

}  // namespace pithy
