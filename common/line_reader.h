// Reading lines of a text file through one large buffer. Lines end at CR,
// with one LF directly after it consumed; a lone LF is an ordinary byte; the
// data ends at the file's end or at its first byte 26.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "common/text_conventions.h"
#include "platform/file_system.h"

namespace pithy {

class LineReader {
 public:
  static constexpr std::size_t kBufferSize = 1 << 20;

  explicit LineReader(platform::File& file);

  // True when no byte of data remains.
  bool AtEnd();
  // The next line; fault 62 when at the end, fault 14 when the line is longer
  // than a text can be.
  Text ReadLine();
  // Skips the next line and gives its length; fault 62 when at the end.
  std::size_t SkipLine();

 private:
  // Makes sure at least one byte is buffered unless the data has ended.
  bool Fill();
  // Consumes up to the next CR (and its LF); calls sink for each run of line
  // bytes. Gives the line's length.
  template <typename Sink>
  std::size_t TakeLine(Sink&& sink);

  platform::File& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool fileEnded_ = false;   // the file has no more bytes to give
  bool dataEnded_ = false;   // a byte 26 was seen: nothing after it counts
  bool skipLF_ = false;      // the last line ended at a CR at the buffer end
};

}  // namespace pithy
