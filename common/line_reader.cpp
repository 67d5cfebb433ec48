#include "common/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/line_reader_scan.h"

namespace pithy {

LineReader::LineReader(platform::File& file, std::size_t windowSize)
    : file_(file), windowSize_(windowSize), buffer_(new char[kBufferSize]), data_(buffer_.get()) {}

std::size_t LineReader::NextInView() {
  for (;;) {
    if (view_ != nullptr && offset_ - viewOffset_ < view_->size()) {
      const std::size_t at = offset_ - viewOffset_;
      const std::size_t n = std::min(kBufferSize, view_->size() - at);
      data_ = view_->data() + at;
      offset_ += n;
      return n;
    }
    // The window is used up: the file must still have held every byte that
    // was read through it. That is checked once the next window is there, so
    // that a file cut short at any moment is caught, by this window or by
    // the next, made before the cut; and the views' handler stays in place
    // from one window to the next.
    const std::uint64_t size = file_.Size();
    // A file with no bytes left by its size may still give some when read
    // (it grew, or it is a file of the system whose size says nothing).
    if (size <= offset_) {
      CheckView();
      view_.reset();
      return 0;
    }
    const std::uint64_t start = offset_ - offset_ % windowSize_;
    auto next =
        file_.View(start, static_cast<std::size_t>(std::min<std::uint64_t>(windowSize_, size - start)));
    CheckView();
    view_ = std::move(next);
    if (view_ == nullptr) {
      unviewable_ = true;
      return 0;
    }
    viewOffset_ = start;
    positional_ = true;
  }
}

std::size_t LineReader::Next() {
  // The convention is decided on a whole first buffer, however the file
  // hands its bytes over; windows come after it.
  if (decided_ && viewing_ && !unviewable_) {
    if (const std::size_t n = NextInView()) return n;
  }
  data_ = buffer_.get();
  // The first buffer was read up to the end of the file: asking again would
  // only hear that once more, for every small file.
  if (endRead_) return 0;
  std::size_t got = Read(buffer_.get(), kBufferSize);
  if (!decided_) {
    while (got != 0 && got < kBufferSize) {
      const std::size_t more = Read(buffer_.get() + got, kBufferSize - got);
      if (more == 0) {
        endRead_ = true;
        break;
      }
      got += more;
    }
  }
  return got;
}

std::size_t LineReader::Read(char* into, std::size_t size) {
  const std::size_t got = positional_ ? file_.ReadAt(into, size, offset_) : file_.Read(into, size);
  offset_ += got;
  return got;
}

void LineReader::Settle() {
  unsettled_ = false;
  // Nothing after the first byte 26 is data; the file is not read further.
  if (const void* eof = std::memchr(data_ + begin_, kEndOfData, end_ - begin_)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(eof) - data_);
    afterData_ = end_;
    dataEnded_ = true;
  }
}

void LineReader::CheckView() {
  if (view_ != nullptr) view_->Check();
}

bool LineReader::Fill(bool settle) {
  for (;;) {
    if (begin_ < end_ && settle && unsettled_) Settle();
    if (begin_ < end_) return true;
    if (fileEnded_ || dataEnded_) return false;
    if (end_ >= 2) {
      tail_[0] = data_[end_ - 2];
      tail_[1] = data_[end_ - 1];
    } else if (end_ == 1) {
      tail_[0] = tail_[1];
      tail_[1] = data_[0];
    }
    started_ = started_ || end_ > 0;
    begin_ = end_ = 0;
    const std::size_t got = Next();
    readEnd_ = got;
    if (got == 0) {
      fileEnded_ = true;
      if (!decided_) convention_ = LineConvention::kUnix;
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
      convention_ = std::memchr(data_, kCR, end_) == nullptr ? LineConvention::kUnix : LineConvention::kDos;
    }
    if (skipLF_) {
      skipLF_ = false;
      if (data_[0] == kLF) begin_ = 1;
    }
  }
}

bool LineReader::AtEnd() {
  const bool atEnd = !Fill();
  CheckView();
  return atEnd;
}

LineConvention LineReader::Convention() {
  Fill();
  return convention_;
}

std::size_t LineReader::ReadAfterData(char* buffer, std::size_t size) {
  if (!dataEnded_ || begin_ != end_) return 0;
  if (afterData_ < readEnd_) {
    const std::size_t n = std::min(size, readEnd_ - afterData_);
    std::memcpy(buffer, data_ + afterData_, n);
    afterData_ += n;
    CheckView();
    return n;
  }
  if (endRead_) return 0;
  return Read(buffer, size);
}

template <typename Sink>
std::size_t LineReader::TakeLine(Sink&& sink) {
  std::size_t length = 0;
  while (Fill()) {
    const char* from = data_ + begin_;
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
      if (data_[begin_] == kLF) ++begin_;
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
  CheckView();
}

char LineReader::ByteBefore(std::size_t k) const {
  if (begin_ >= k) return data_[begin_ - k];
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
  viewing_ = true;
  // The scan finds the byte 26 itself, in the same pass over the bytes.
  while (!scan.done && Fill(false)) {
#if defined(__x86_64__)
    if (useAvx2) {
      ScanAvx2(scan, *this);
      continue;
    }
#endif
    scan.Scan<PortableFinder>(*this);
  }
  CheckView();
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
