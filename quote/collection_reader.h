// Reading a collection of quotes entry by entry, one entry in memory at a
// time, whatever the size of the file or of its lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "quote/quote_lines.h"

namespace pithy {

enum class CollectionFormat {
  kFortune,  // entries separated by lines holding "%" alone (blanks after it aside); lines
             // starting "%%" are comments
  kLines,    // one entry per line
  kQuotes,   // a quote file: entries ended by empty lines
};

// The name of the format as --from takes it.
const char* FormatName(CollectionFormat format);

// A line of "%" alone separates the quotes of a fortune file. Blanks after
// it are a slip that strfile would take for a line of the quote, and whose
// quote would then end in a "%" line: it separates all the same.
bool FortuneSeparator(std::string_view line);

// What a look through the whole file finds before it is read for quotes.
// A fortune file may hold an empty line before its first "%", and a long
// first quote before its first "%", so no part of the file tells alone.
struct CollectionSurvey {
  std::uint64_t size = 0;
  bool strfileIndex = false;   // the header and size of strfile's .dat index
  bool fortune = false;        // some line is "%" alone, or starts with "%%"
  std::uint64_t dataSize = 0;  // the bytes before the first byte 26 (all of them without one)
  // Bytes no text holds: NUL, and the control bytes other than backspace,
  // tab, LF, vertical tab, form feed, CR, escape and byte 26; in all the file,
  // and before its first byte 26.
  std::uint64_t nul = 0;
  std::uint64_t nulInData = 0;
  std::uint64_t stray = 0;
  std::uint64_t strayInData = 0;

  // The format when none is asked for: fortune when the file shows the
  // fortune format anywhere, a quote file otherwise.
  CollectionFormat Format() const { return fortune ? CollectionFormat::kFortune : CollectionFormat::kQuotes; }
  // Why the file, read in the format, holds no quotes to take: empty when it
  // is text.
  std::string NotText(CollectionFormat format) const;
};

// Reads the whole file at offsets, so that its sequential reading is still
// to come.
CollectionSurvey SurveyCollection(platform::File& file);

class CollectionReader {
 public:
  // More bytes than any entry that could still become a quote: the rest of
  // such an entry, however long, is read past, not kept.
  static constexpr std::size_t kMaxEntry = std::size_t{1} << 18;

  CollectionReader(platform::File& file, CollectionFormat format);

  // The lines of the next entry as they are in the file; false at the end.
  // An entry is never without lines unless it was too large to keep:
  // oversized tells that it was cut short, and what is kept of it is no quote.
  bool Next(QuoteLines& entry, bool& oversized);

  CollectionFormat format() const { return format_; }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 16;

  // The next line without its line end; the view lasts until the next call.
  // Fortune and line collections are Linux text: LF ends a line, and a CR
  // before it goes with it. A quote file ends its lines with CR LF, a lone CR
  // or a lone LF, and its data with a byte 26, as the board reads it. A line
  // longer than kMaxEntry is cut there, and cut says so.
  bool NextLine(std::string_view& line, bool& cut);
  // Reads more after the bytes taken; false when the data has ended.
  bool Read();
  void Add(QuoteLines& entry, std::string_view line, bool cut, bool& oversized);

  platform::File& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool skipLF_ = false;  // a CR was the last byte read; an LF after it goes with it
  std::string carry_;    // a line that spans reads, up to kMaxEntry bytes of it
  CollectionFormat format_;
};

}  // namespace pithy
