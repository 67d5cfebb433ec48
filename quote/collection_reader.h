// Reading a collection of quotes entry by entry, one entry in memory at a
// time, whatever the size of the file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "quote/quote_lines.h"

namespace pithy {

enum class CollectionFormat {
  kFortune,  // entries separated by lines holding "%" alone; lines starting "%%" are comments
  kLines,    // one entry per line
  kQuotes,   // a quote file: entries ended by empty lines
};

class CollectionReader {
 public:
  // More bytes than any entry that could still become a quote: the rest of
  // such an entry is read past, not kept.
  static constexpr std::size_t kMaxEntry = std::size_t{1} << 20;

  // Without a format, the first lines tell: the format is fortune when the
  // first line that separates entries (a "%" or an empty line) is "%", and a
  // quote file otherwise.
  CollectionReader(platform::File& file, std::optional<CollectionFormat> format);

  // The lines of the next entry as they are in the file; false at the end.
  // An entry is never without lines; oversized tells that it was cut short.
  bool Next(QuoteLines& entry, bool& oversized);

  CollectionFormat format() const { return format_; }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 16;

  // The next line without its line end; the view lasts until the next call.
  // Fortune and line collections are Linux text: LF ends a line, and a CR
  // before it goes with it. A quote file ends its lines with CR LF, a lone CR
  // or a lone LF, and its data with a byte 26, as the board reads it.
  bool NextLine(std::string_view& line);
  // Reads more after the bytes taken; false when the data has ended.
  bool Read();
  CollectionFormat Detect();
  void Add(QuoteLines& entry, std::string_view line, bool& oversized);

  platform::File& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool skipLF_ = false;  // a CR was the last byte read; an LF after it goes with it
  std::string carry_;    // a line that spans reads
  CollectionFormat format_;
};

}  // namespace pithy
