#include "common/line_reader.h"

#include <cstring>

namespace pithy {

LineReader::LineReader(platform::File& file)
    : file_(file), buffer_(new char[kBufferSize]) {}

bool LineReader::Fill() {
  while (begin_ == end_) {
    if (fileEnded_ || dataEnded_) return false;
    std::size_t got = file_.Read(buffer_.get(), kBufferSize);
    if (got == 0) {
      fileEnded_ = true;
      return false;
    }
    // Nothing after the first byte 26 is data; the file is not read further.
    if (const void* eof = std::memchr(buffer_.get(), kEndOfData, got)) {
      got = static_cast<std::size_t>(static_cast<const char*>(eof) - buffer_.get());
      dataEnded_ = true;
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

template <typename Sink>
std::size_t LineReader::TakeLine(Sink&& sink) {
  std::size_t length = 0;
  while (Fill()) {
    const char* from = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const void* cr = std::memchr(from, kCR, available);
    if (cr == nullptr) {
      sink(from, available);
      length += available;
      begin_ = end_;
      continue;
    }
    const auto n = static_cast<std::size_t>(static_cast<const char*>(cr) - from);
    sink(from, n);
    length += n;
    begin_ += n + 1;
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

std::size_t LineReader::SkipLine() {
  if (AtEnd()) throw Fault(kInputPastEnd);
  return TakeLine([](const char*, std::size_t) {});
}

}  // namespace pithy
