// Reading lines of a text file. The data ends at the file's end or at its
// first byte 26. In a DOS file lines end at CR, with one LF directly after it
// consumed, and a lone LF is an ordinary byte; in a Linux file lines end at LF
// and a CR is an ordinary byte. Every file, regular or not, is read into one
// buffer a buffer at a time: a quote file is read once from start to end, and
// the copy costs little beside the scan of the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/text_conventions.h"
#include "platform/fault.h"
#include "platform/file_system.h"

namespace pithy {

// How a text file ends its lines. A file whose data holds an LF and no CR in
// its first kBufferSize bytes is a Linux file; every other file, one with
// neither among them, is read as DOS text.
enum class LineConvention { kDos, kUnix };

// Which build of the block scan skipping takes. Both find the same blocks;
// tests take the portable one to check it on a machine that has AVX2.
enum class BlockScanner {
  kFastest,   // the AVX2 build where the processor has AVX2, else the portable one
  kPortable,  // the portable build
};

class LineReader {
 public:
  // Large enough that reads are few, small enough that what the system has
  // just copied in is still in the processor's cache when it is scanned.
  static constexpr std::size_t kBufferSize = 1 << 16;

  explicit LineReader(platform::File& file, BlockScanner scanner = BlockScanner::kFastest);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True when no byte of data remains.
  bool AtEnd();
  // The file's convention, decided on its first bytes.
  LineConvention Convention();
  // Once AtEnd is true: the bytes of the file from its first byte 26 on,
  // which are no data but travel with it (an art file's SAUCE record), in
  // pieces as a read gives them; 0 when none are left, or when the data ended
  // without a byte 26.
  std::size_t ReadAfterData(char* buffer, std::size_t size);
  // The next line; kInputPastEnd when at the end, kOutOfTextSpace when the
  // line is longer than a text can be.
  Text ReadLine();
  // The same into a text the caller keeps, whose room then serves line after
  // line.
  void ReadLine(Text& line);

  // What skipping blocks of lines found. A block is the lines up to and
  // including the next empty line.
  struct Blocks {
    std::int64_t closed = 0;  // blocks ended by an empty line, which was consumed
    bool overLimit = false;   // a block's lines, joined as a text with CR LF
                              // after each, would pass the limit; the reader
                              // stopped somewhere in that block
    bool trailing = false;    // the data ended inside a block that has lines
  };
  // Skips up to count blocks, exactly as reading them line by line would,
  // without building a line: the quote search and the count of quotes go
  // through here. Stops after count closed blocks, at a block that passes
  // the limit, or at the end of the data.
  Blocks SkipBlocks(std::int64_t count, std::size_t limit);

  struct BlockScan;  // the scan behind SkipBlocks

 private:
  // Makes sure at least one byte is buffered unless the data has ended. The
  // buffered bytes are looked through for a byte 26 unless the caller is
  // the scan, which looks for it itself.
  bool Fill(bool settle = true);
  // Reads the next bytes of the file into the buffer and gives their number,
  // 0 at the end of the file.
  std::size_t Next();
  // Looks through the buffered bytes for a byte 26.
  void Settle();
  // The byte k places before the reading position (k is 1 or 2), across a
  // buffer boundary if need be.
  char ByteBefore(std::size_t k) const;
  // Consumes up to the next line end; calls sink for each run of line bytes.
  // Gives the line's length.
  template <typename Sink>
  std::size_t TakeLine(Sink&& sink);

  platform::File& file_;
  bool avx2_;  // the scan takes its AVX2 build
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool fileEnded_ = false;  // the file has no more bytes to give
  bool endRead_ = false;    // a read of the first buffer met the file's end
  bool dataEnded_ = false;  // a byte 26 was seen: nothing after it counts
  bool skipLF_ = false;     // the last line ended at a CR at the buffer end
  bool started_ = false;    // some byte of the data has been buffered before
  bool unsettled_ = false;  // the bytes from begin_ to end_ may hold a byte 26
  bool decided_ = false;    // the convention is known
  LineConvention convention_ = LineConvention::kDos;
  std::size_t afterData_ = 0;  // where the bytes from the byte 26 on begin
  std::size_t readEnd_ = 0;    // how far the buffer holds bytes of the file
  char tail_[2] = {0, 0};      // the last two bytes of the buffer before this one
};

}  // namespace pithy
