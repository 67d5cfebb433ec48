#include "quote/collection_reader.h"

#include <array>
#include <cstring>

#include "common/text_conventions.h"

namespace pithy {

namespace {

// strfile's index: a header of five 32-bit big-endian numbers (version,
// number of strings, longest, shortest, flags), the delimiter byte and three
// bytes of padding, then one offset for each string and one for the end, of 4
// bytes (or 8, as some builds wrote them).
constexpr std::size_t kStrfileHeader = 24;

std::uint32_t BigEndian(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
         std::uint32_t{bytes[3]};
}

bool StrfileHeader(const unsigned char* header, std::uint64_t size) {
  const std::uint32_t version = BigEndian(header);
  const std::uint64_t strings = BigEndian(header + 4);
  const std::uint32_t longest = BigEndian(header + 8);
  const std::uint32_t shortest = BigEndian(header + 12);
  const std::uint32_t flags = BigEndian(header + 16);
  const unsigned char delimiter = header[20];
  if (version < 1 || version > 2 || shortest > longest || flags >= 16) return false;
  if (delimiter < 0x20 || delimiter >= 0x7F || header[21] != 0 || header[22] != 0 || header[23] != 0)
    return false;
  return size == kStrfileHeader + (strings + 1) * 4 || size == kStrfileHeader + (strings + 1) * 8;
}

// The control bytes that text holds: backspace (overstrikes), tab, LF,
// vertical tab, form feed, CR, byte 26 and escape (ANSI colour).
constexpr std::array<bool, 256> StrayBytes() {
  std::array<bool, 256> stray{};
  for (int b = 0; b < 0x20; ++b) stray[b] = true;
  stray[0x7F] = true;
  for (const int b : {8, 9, 10, 11, 12, 13, 26, 27}) stray[b] = false;
  return stray;
}
constexpr std::array<bool, 256> kStray = StrayBytes();

// A file is not text when more than one byte in this many is stray.
constexpr std::uint64_t kStrayShare = 20;

std::string Counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

const char* FormatName(CollectionFormat format) {
  switch (format) {
    case CollectionFormat::kFortune:
      return "fortune";
    case CollectionFormat::kLines:
      return "lines";
    case CollectionFormat::kQuotes:
      return "quotes";
  }
  return "";
}

bool FortuneSeparator(std::string_view line) {
  return line.starts_with('%') && line.find_first_not_of(" \t", 1) == std::string_view::npos;
}

std::string CollectionSurvey::NotText(CollectionFormat format) const {
  if (strfileIndex) return "the index that strfile makes of a fortune file (.dat), not quotes";
  // A quote file's data ends at its byte 26: what follows (an art file's
  // SAUCE record) is never read.
  const bool quotes = format == CollectionFormat::kQuotes;
  const std::uint64_t bytes = quotes ? dataSize : size;
  const std::uint64_t nulBytes = quotes ? nulInData : nul;
  const std::uint64_t strayBytes = quotes ? strayInData : stray;
  if (nulBytes > 0) return "not text: it holds " + Counted(nulBytes, "NUL byte", "NUL bytes");
  if (strayBytes * kStrayShare > bytes) {
    return "not text: " + std::to_string(strayBytes) + " of its " + std::to_string(bytes) +
           " bytes are control bytes that text does not hold";
  }
  return "";
}

CollectionSurvey SurveyCollection(platform::File& file) {
  CollectionSurvey survey;
  constexpr std::size_t kSize = std::size_t{1} << 16;
  std::unique_ptr<char[]> buffer(new char[kSize]);
  // Where the scan stands in the line being read.
  enum class At {
    kStart,        // its first byte comes next
    kPercentOnly,  // it is "%" so far
    kPercent,      // it is "%" and blanks so far
    kPercentCR,    // the same and a CR, which only an LF may follow
    kText,         // it is no separator: on to its end
  };
  At at = At::kStart;
  // A read may give less than asked: the header is gathered on its own.
  unsigned char header[kStrfileHeader];
  std::size_t headerSize = 0;
  while (headerSize < kStrfileHeader) {
    const std::size_t got =
        file.ReadAt(reinterpret_cast<char*>(header) + headerSize, kStrfileHeader - headerSize, headerSize);
    if (got == 0) break;
    headerSize += got;
  }
  survey.strfileIndex = headerSize == kStrfileHeader && StrfileHeader(header, file.Size());
  bool dataEnded = false;
  std::uint64_t offset = 0;
  for (;;) {
    const std::size_t got = file.ReadAt(buffer.get(), kSize, offset);
    if (got == 0) break;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.get());
    std::size_t dataEnd = got;
    if (!dataEnded) {
      if (const void* eof = std::memchr(bytes, kEndOfData, got)) {
        dataEnd = static_cast<std::size_t>(static_cast<const unsigned char*>(eof) - bytes);
        dataEnded = true;
      }
      survey.dataSize += dataEnd;
    } else {
      dataEnd = 0;
    }
    for (std::size_t i = 0; i < got; ++i) {
      if (!kStray[bytes[i]]) continue;
      const bool inData = i < dataEnd;
      ++survey.stray;
      if (inData) ++survey.strayInData;
      if (bytes[i] == 0) {
        ++survey.nul;
        if (inData) ++survey.nulInData;
      }
    }
    std::size_t i = 0;
    while (i < got && !survey.fortune) {
      if (at == At::kText) {
        const void* lf = std::memchr(buffer.get() + i, kLF, got - i);
        if (lf == nullptr) break;
        i = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.get()) + 1;
        at = At::kStart;
        continue;
      }
      const char c = buffer[i++];
      if (at == At::kStart) {
        at = c == '%' ? At::kPercentOnly : c == kLF ? At::kStart : At::kText;
      } else if (c == kLF || (at == At::kPercentOnly && c == '%')) {
        // A separator, or a comment: "%%" starts its line.
        survey.fortune = true;
      } else if (at != At::kPercentCR && (c == ' ' || c == '\t')) {
        at = At::kPercent;
      } else if (at != At::kPercentCR && c == kCR) {
        at = At::kPercentCR;
      } else {
        at = At::kText;
      }
    }
    offset += got;
  }
  if (at != At::kStart && at != At::kText) survey.fortune = true;
  survey.size = offset;
  return survey;
}

CollectionReader::CollectionReader(platform::File& file, CollectionFormat format)
    : file_(file), buffer_(new char[kBufferSize]), format_(format) {}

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

bool CollectionReader::NextLine(std::string_view& line, bool& cut) {
  bool carrying = false;
  cut = false;
  carry_.clear();
  // Keeps what a line spanning reads has so far; past kMaxEntry only that it
  // was cut. One byte more than the limit tells a line of exactly the limit
  // from a longer one.
  const auto keep = [&](const char* from, std::size_t n) {
    const std::size_t room = kMaxEntry + 1 - carry_.size();
    if (n > room) {
      n = room;
      cut = true;
    }
    carry_.append(from, n);
  };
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
      keep(from, available);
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
      keep(from, n);
      line = carry_;
    } else {
      line = std::string_view(from, n);
    }
    if (format_ != CollectionFormat::kQuotes && !line.empty() && line.back() == kCR) line.remove_suffix(1);
    return true;
  }
}

void CollectionReader::Add(QuoteLines& entry, std::string_view line, bool cut, bool& oversized) {
  if (oversized || cut || entry.bytes().size() + line.size() > kMaxEntry) {
    oversized = true;
    return;
  }
  entry.Add(line);
}

bool CollectionReader::Next(QuoteLines& entry, bool& oversized) {
  entry.Clear();
  oversized = false;
  std::string_view line;
  bool cut = false;
  switch (format_) {
    case CollectionFormat::kFortune:
      while (NextLine(line, cut)) {
        if (!cut && FortuneSeparator(line)) {
          if (!entry.empty() || oversized) return true;
          continue;
        }
        if (line.starts_with("%%")) continue;
        Add(entry, line, cut, oversized);
      }
      break;
    case CollectionFormat::kLines:
      while (NextLine(line, cut)) {
        if (line.empty()) continue;
        Add(entry, line, cut, oversized);
        return true;
      }
      break;
    case CollectionFormat::kQuotes:
      while (NextLine(line, cut)) {
        if (line.empty()) {
          if (!entry.empty() || oversized) return true;
          continue;
        }
        Add(entry, line, cut, oversized);
      }
      break;
  }
  return !entry.empty() || oversized;
}

}  // namespace pithy
