#include "quote/collection_reader.h"

#include <cstring>

#include "common/text_conventions.h"

namespace pithy {

CollectionReader::CollectionReader(platform::File& file, std::optional<CollectionFormat> format)
    : file_(file), buffer_(new char[kBufferSize]) {
  format_ = format ? *format : Detect();
}

bool CollectionReader::Read() {
  if (ended_) return false;
  begin_ = end_ = 0;
  std::size_t got = file_.Read(buffer_.get(), kBufferSize);
  if (got == 0) {
    ended_ = true;
    return false;
  }
  if (format_ == CollectionFormat::kQuotes) {
    // As the board reads a quote file: nothing after the first byte 26.
    if (const void* eof = std::memchr(buffer_.get(), kEndOfData, got)) {
      got = static_cast<std::size_t>(static_cast<const char*>(eof) - buffer_.get());
      ended_ = true;
    }
    if (skipLF_ && got > 0 && buffer_[0] == kLF) begin_ = 1;
    skipLF_ = false;
  }
  end_ = got;
  return true;
}

CollectionFormat CollectionReader::Detect() {
  // The first read, made as full as the file allows, is looked at and then
  // read from as usual.
  while (!ended_ && end_ < kBufferSize) {
    const std::size_t got = file_.Read(buffer_.get() + end_, kBufferSize - end_);
    if (got == 0) ended_ = true;
    end_ += got;
  }
  std::string_view rest(buffer_.get(), end_);
  for (;;) {
    const std::size_t lf = rest.find(kLF);
    std::string_view line = rest.substr(0, lf);
    if (!line.empty() && line.back() == kCR) line.remove_suffix(1);
    if (line == "%") return CollectionFormat::kFortune;
    if (line.empty() && lf != std::string_view::npos) break;
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  // A quote file: what was read is taken as it would have been read.
  format_ = CollectionFormat::kQuotes;
  if (const void* eof = std::memchr(buffer_.get(), kEndOfData, end_)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(eof) - buffer_.get());
    ended_ = true;
  }
  return CollectionFormat::kQuotes;
}

bool CollectionReader::NextLine(std::string_view& line) {
  bool carrying = false;
  carry_.clear();
  for (;;) {
    while (begin_ == end_) {
      if (Read()) continue;
      if (!carrying) return false;
      line = carry_;
      return true;
    }
    const char* from = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const char* stop;
    if (format_ == CollectionFormat::kQuotes) {
      stop = from;
      while (stop != from + available && *stop != kCR && *stop != kLF) ++stop;
      if (stop == from + available) stop = nullptr;
    } else {
      stop = static_cast<const char*>(std::memchr(from, kLF, available));
    }
    if (stop == nullptr) {
      carry_.append(from, available);
      carrying = true;
      begin_ = end_;
      continue;
    }
    const auto n = static_cast<std::size_t>(stop - from);
    begin_ += n + 1;
    if (*stop == kCR) {
      if (begin_ < end_) {
        if (buffer_[begin_] == kLF) ++begin_;
      } else {
        skipLF_ = true;
      }
    }
    if (carrying) {
      carry_.append(from, n);
      line = carry_;
    } else {
      line = std::string_view(from, n);
    }
    if (format_ != CollectionFormat::kQuotes && !line.empty() && line.back() == kCR) line.remove_suffix(1);
    return true;
  }
}

void CollectionReader::Add(QuoteLines& entry, std::string_view line, bool& oversized) {
  if (oversized || entry.bytes().size() + line.size() > kMaxEntry) {
    oversized = true;
    return;
  }
  entry.Add(line);
}

bool CollectionReader::Next(QuoteLines& entry, bool& oversized) {
  entry.Clear();
  oversized = false;
  std::string_view line;
  switch (format_) {
    case CollectionFormat::kFortune:
      while (NextLine(line)) {
        if (line == "%") {
          if (!entry.empty() || oversized) return true;
          continue;
        }
        if (line.starts_with("%%")) continue;
        Add(entry, line, oversized);
      }
      break;
    case CollectionFormat::kLines:
      while (NextLine(line)) {
        if (line.empty()) continue;
        Add(entry, line, oversized);
        return true;
      }
      break;
    case CollectionFormat::kQuotes:
      while (NextLine(line)) {
        if (line.empty()) {
          if (!entry.empty() || oversized) return true;
          continue;
        }
        Add(entry, line, oversized);
      }
      break;
  }
  return !entry.empty() || oversized;
}

}  // namespace pithy
