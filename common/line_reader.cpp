#include "common/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/line_reader_scan.h"

namespace pithy {

LineReader::LineReader(platform::File& file) : file_(file), buffer_(new char[kBufferSize]) {}

bool LineReader::Fill() {
  while (begin_ == end_) {
    if (fileEnded_ || dataEnded_) return false;
    if (end_ >= 2) {
      tail_[0] = buffer_[end_ - 2];
      tail_[1] = buffer_[end_ - 1];
    } else if (end_ == 1) {
      tail_[0] = tail_[1];
      tail_[1] = buffer_[0];
    }
    started_ = started_ || end_ > 0;
    begin_ = end_ = 0;
    std::size_t got = file_.Read(buffer_.get(), kBufferSize);
    if (!decided_) {
      // The convention is decided on a whole first buffer, however the file
      // hands its bytes over.
      while (got != 0 && got < kBufferSize) {
        const std::size_t more = file_.Read(buffer_.get() + got, kBufferSize - got);
        if (more == 0) break;
        got += more;
      }
    }
    readEnd_ = got;
    if (got == 0) {
      fileEnded_ = true;
      if (!decided_) convention_ = LineConvention::kUnix;
      decided_ = true;
      return false;
    }
    // Nothing after the first byte 26 is data; the file is not read further.
    if (const void* eof = std::memchr(buffer_.get(), kEndOfData, got)) {
      got = static_cast<std::size_t>(static_cast<const char*>(eof) - buffer_.get());
      afterData_ = got;
      dataEnded_ = true;
    }
    if (!decided_) {
      // Bytes after a byte 26 are no text: a binary record there must not
      // make a Linux file a DOS one.
      decided_ = true;
      convention_ =
          std::memchr(buffer_.get(), kCR, got) == nullptr ? LineConvention::kUnix : LineConvention::kDos;
    }
    begin_ = 0;
    end_ = got;
    if (skipLF_ && begin_ < end_) {
      skipLF_ = false;
      if (buffer_[0] == kLF) begin_ = 1;
    }
  }
  return true;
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
  return file_.Read(buffer, size);
}

template <typename Sink>
std::size_t LineReader::TakeLine(Sink&& sink) {
  std::size_t length = 0;
  while (Fill()) {
    const char* from = buffer_.get() + begin_;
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
      if (buffer_[begin_] == kLF) ++begin_;
    } else {
      skipLF_ = true;  // the LF, if any, comes with the next read
    }
    return length;
  }
  return length;
}

Text LineReader::ReadLine() {
  if (AtEnd()) throw Fault(kInputPastEnd);
  Text line;
  TakeLine([&line](const char* bytes, std::size_t n) { AppendText(line, std::string_view(bytes, n)); });
  return line;
}

char LineReader::ByteBefore(std::size_t k) const {
  if (begin_ >= k) return buffer_[begin_ - k];
  return tail_[2 - (k - begin_)];
}

namespace {
#if defined(__x86_64__)
const bool hasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
bool useAvx2 = hasAvx2;
#endif
}  // namespace

void LineReader::AllowAvx2(bool allow) {
#if defined(__x86_64__)
  useAvx2 = allow && hasAvx2;
#else
  (void)allow;
#endif
}

LineReader::Blocks LineReader::SkipBlocks(std::int64_t count, std::size_t limit) {
  BlockScan scan{count, limit, {}};
  if (count <= 0) return scan.result;
  while (!scan.done && Fill()) {
#if defined(__x86_64__)
    if (useAvx2) {
      ScanAvx2(scan, *this);
      continue;
    }
#endif
    scan.Scan<PortableFinder>(*this);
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
