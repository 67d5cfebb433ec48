#include "common/line_reader.h"

#include <algorithm>
#include <cstring>

#include "common/line_reader_scan.h"

namespace pithy {

namespace {

#if defined(__x86_64__)
const bool hasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
constexpr bool hasAvx2 = false;
#endif

}  // namespace

LineReader::LineReader(platform::File& file, BlockScanner scanner)
    : file_(file), avx2_(scanner == BlockScanner::kFastest && hasAvx2), buffer_(new char[kBufferSize]) {}

std::size_t LineReader::Next() {
  // The first buffer was read up to the end of the file: asking again would
  // only hear that once more, for every small file.
  if (endRead_) return 0;
  std::size_t got = file_.Read(buffer_.get(), kBufferSize);
  // The convention is decided on a whole first buffer, however the file
  // hands its bytes over (a pipe gives what its writer has put in so far).
  if (!decided_) {
    while (got != 0 && got < kBufferSize) {
      const std::size_t more = file_.Read(buffer_.get() + got, kBufferSize - got);
      if (more == 0) {
        endRead_ = true;
        break;
      }
      got += more;
    }
  }
  return got;
}

void LineReader::Settle() {
  unsettled_ = false;
  // Nothing after the first byte 26 is data; the file is not read further.
  if (const void* eof = std::memchr(buffer_.get() + begin_, kEndOfData, end_ - begin_)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(eof) - buffer_.get());
    afterData_ = end_;
    dataEnded_ = true;
  }
}

bool LineReader::Fill(bool settle) {
  for (;;) {
    if (begin_ < end_ && settle && unsettled_) Settle();
    if (begin_ < end_) return true;
    if (fileEnded_ || dataEnded_) return false;
    const char* data = buffer_.get();
    if (end_ >= 2) {
      tail_[0] = data[end_ - 2];
      tail_[1] = data[end_ - 1];
    } else if (end_ == 1) {
      tail_[0] = tail_[1];
      tail_[1] = data[0];
    }
    started_ = started_ || end_ > 0;
    begin_ = end_ = 0;
    const std::size_t got = Next();
    readEnd_ = got;
    if (got == 0) {
      fileEnded_ = true;
      // No byte, so no LF either.
      if (!decided_) convention_ = LineConvention::kDos;
      decided_ = true;
      return false;
    }
    end_ = got;
    unsettled_ = true;
    if (!decided_) {
      // Bytes after a byte 26 are no text: a binary record there must not
      // make a Linux file a DOS one.
      Settle();
      decided_ = true;
      // A file with neither line end (a one-line template) stays a DOS file.
      convention_ = std::memchr(data, kCR, end_) == nullptr && std::memchr(data, kLF, end_) != nullptr
                        ? LineConvention::kUnix
                        : LineConvention::kDos;
    }
    if (skipLF_) {
      skipLF_ = false;
      if (data[0] == kLF) begin_ = 1;
    }
  }
}

bool LineReader::AtEnd() { return !Fill(); }

LineConvention LineReader::Convention() {
  Fill();
  return convention_;
}

std::size_t LineReader::ReadAfterData(char* buffer, std::size_t size) {
  if (!dataEnded_ || begin_ != end_) return 0;
  if (afterData_ < readEnd_) {
    const std::size_t n = std::min(size, readEnd_ - afterData_);
    std::memcpy(buffer, buffer_.get() + afterData_, n);
    afterData_ += n;
    return n;
  }
  if (endRead_) return 0;
  return file_.Read(buffer, size);
}

template <typename Sink>
std::size_t LineReader::TakeLine(Sink&& sink) {
  std::size_t length = 0;
  const char* data = buffer_.get();
  while (Fill()) {
    const char* from = data + begin_;
    const std::size_t available = end_ - begin_;
    const bool dos = convention_ == LineConvention::kDos;
    const void* lineEnd = std::memchr(from, dos ? kCR : kLF, available);
    if (lineEnd == nullptr) {
      sink(from, available);
      length += available;
      begin_ = end_;
      continue;
    }
    const auto n = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - from);
    sink(from, n);
    length += n;
    begin_ += n + 1;
    if (!dos) return length;
    if (begin_ < end_) {
      if (data[begin_] == kLF) ++begin_;
    } else {
      skipLF_ = true;  // the LF, if any, comes with the next read
    }
    return length;
  }
  return length;
}

Text LineReader::ReadLine() {
  Text line;
  ReadLine(line);
  return line;
}

void LineReader::ReadLine(Text& line) {
  if (AtEnd()) throw Fault(kInputPastEnd);
  line.clear();
  TakeLine([&line](const char* bytes, std::size_t n) { AppendText(line, std::string_view(bytes, n)); });
}

char LineReader::ByteBefore(std::size_t k) const {
  if (begin_ >= k) return buffer_[begin_ - k];
  return tail_[2 - (k - begin_)];
}

LineReader::Blocks LineReader::SkipBlocks(std::int64_t count, std::size_t limit) {
  BlockScan scan{count, limit, {}};
  if (count <= 0) return scan.result;
  // The scan finds the byte 26 itself, in the same pass over the bytes.
  while (!scan.done && Fill(false)) {
    if (avx2_) {
      ScanAvx2(scan, *this);
    } else {
      scan.Scan<PortableFinder>(*this);
    }
  }
  if (scan.done) return scan.result;
  if (scan.heldPendingCR) ++scan.heldLone;  // the data ends right after it
  if (scan.heldRegion > 0) {
    // The end of the data ends the last line, if a line was under way.
    const char last = ByteBefore(1);
    const bool ended = convention_ == LineConvention::kUnix
                           ? last == kLF
                           : last == kCR || (last == kLF && ByteBefore(2) == kCR);
    scan.result.trailing = true;
    scan.result.overLimit = scan.heldRegion + scan.heldLone + (ended ? 0 : 2) > limit;
  }
  return scan.result;
}

}  // namespace pithy
