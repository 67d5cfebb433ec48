#include "quote/check.h"

#include <algorithm>
#include <cstring>

#include "common/line_reader.h"
#include "common/quote_count.h"
#include "common/text_conventions.h"

namespace pithy {

namespace {

// The file as the line reader sees it, with what the reader does not tell:
// where the data ended at a byte 26.
class WatchedFile : public platform::File {
 public:
  explicit WatchedFile(platform::File& file) : file_(file) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = file_.Read(buffer, size);
    if (endOfData_ < 0) {
      if (const void* eof = std::memchr(buffer, kEndOfData, got)) {
        endOfData_ = static_cast<long long>(offset_) + (static_cast<const char*>(eof) - buffer);
      }
    }
    offset_ += got;
    return got;
  }
  void Write(const char* data, std::size_t size) override { file_.Write(data, size); }
  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    return file_.ReadAt(buffer, size, offset);
  }
  void WriteAt(const char* data, std::size_t size, std::uint64_t offset) override {
    file_.WriteAt(data, size, offset);
  }
  std::uint64_t Size() override { return file_.Size(); }
  int Handle() const override { return file_.Handle(); }
  bool SameFileAs(const std::string& name) const override { return file_.SameFileAs(name); }

  long long endOfData() const { return endOfData_; }  // offset of the first byte 26, or -1

 private:
  platform::File& file_;
  std::uint64_t offset_ = 0;
  long long endOfData_ = -1;
};

std::string Plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool CheckQuoteFile(platform::File& file, std::string_view name, std::string& report) {
  WatchedFile watched(file);
  LineReader reader(watched);
  const std::string at = std::string(name) + ":";
  bool sound = true;
  const auto say = [&](long line, const std::string& what) {
    report += at + (line > 0 ? std::to_string(line) + ":" : "") + " " + what + "\n";
    sound = false;
  };

  long line = 1;         // the next line as an editor numbers it: LF ends a line there
  long quote = 1;        // the number of the quote being collected
  long quoteLine = 0;    // its first line; 0 while it has none
  std::size_t held = 0;  // its bytes as the publisher holds them, CR LF after each line
  long complete = 0;
  long emptyFirst = 0;  // a run of empty quotes: the first one's number,
  long emptyLine = 0;   // the line that ends it,
  long emptyCount = 0;  // and how many there are
  long stoppedAt = 0;

  const auto endEmptyRun = [&] {
    if (emptyCount == 0) return;
    const std::string where = emptyFirst == 1 ? " at the start: " : " after an empty line: ";
    if (emptyCount == 1) {
      say(emptyLine, "empty line" + where + "quote " + std::to_string(emptyFirst) +
                         " is empty, and choosing it ends in the fault report");
    } else {
      say(emptyLine, std::to_string(emptyCount) + " empty lines" + where + "quotes " +
                         std::to_string(emptyFirst) + " to " + std::to_string(emptyFirst + emptyCount - 1) +
                         " are empty, and choosing one ends in the fault report");
    }
    emptyCount = 0;
  };
  const auto checkLength = [&] {
    if (held <= kMaxText) return;
    say(quoteLine, "quote " + std::to_string(quote) + " holds " + std::to_string(held) +
                       " bytes, more than " + std::to_string(kMaxText) +
                       ": publishing it or any quote after it ends in the fault report");
  };

  while (!reader.AtEnd()) {
    const long here = line;
    Text text;
    try {
      text = reader.ReadLine();
    } catch (const Fault& fault) {
      if (fault.code() != kOutOfTextSpace) throw;
      endEmptyRun();
      say(here, "a line longer than " + std::to_string(kMaxText) + " bytes in quote " +
                    std::to_string(quote) +
                    ": publishing it or any quote after it ends in the fault report; the rest of the file "
                    "is not checked");
      stoppedAt = here;
      break;
    }
    if (!text.empty()) endEmptyRun();
    if (reader.Convention() == LineConvention::kDos) {
      const auto lfs = static_cast<long>(std::count(text.begin(), text.end(), kLF));
      line += 1 + lfs;
      if (lfs > 0) {
        say(here, "LF without CR: the publisher reads lines " + std::to_string(here) + " to " +
                      std::to_string(here + lfs) + " as one line");
      }
    } else {
      ++line;
      // Only a CR after the first 64 KB gets here: the file was judged by them.
      if (text.find(kCR) != Text::npos) {
        say(here,
            "CR in a file whose first 64 KB end their lines with LF alone: the publisher reads it as a "
            "byte of the line");
      }
    }
    if (!text.empty()) {
      if (quoteLine == 0) quoteLine = here;
      held += text.size() + 2;
      continue;
    }
    if (quoteLine == 0) {
      if (emptyCount == 0) emptyFirst = quote;
      emptyLine = here;
      ++emptyCount;
    } else {
      checkLength();
      ++complete;
    }
    ++quote;
    quoteLine = 0;
    held = 0;
  }
  if (stoppedAt == 0) {
    endEmptyRun();
    if (quoteLine != 0) {
      checkLength();
      say(quoteLine, "the last quote (quote " + std::to_string(quote) +
                         ") has no empty line after it: it is never published");
    }
  }
  if (watched.endOfData() >= 0) {
    const std::uint64_t size = file.Size();
    const auto after = static_cast<std::uint64_t>(watched.endOfData()) + 1;
    if (size > after) {
      const auto n = static_cast<long>(size - after);
      say(0, Plural(n, "byte", "bytes") + " after the ^Z at byte " + std::to_string(after) +
                 (n == 1 ? " is" : " are") + " never read");
    }
  }
  if (complete == 0) say(0, "no complete quote: every quote must end with an empty line");
  report += std::string(name) + ": " + Plural(complete, "complete quote", "complete quotes");
  if (stoppedAt != 0) report += " before line " + std::to_string(stoppedAt);
  report += "\n";
  return sound;
}

QuoteCountResult CountQuoteFile(platform::File& file) {
  LineReader reader(file);
  const long counted = CountQuoteBlocks(reader, [](long) {});
  return {counted, StoredQuoteCount(counted)};
}

}  // namespace pithy
