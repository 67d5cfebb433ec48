/*
 * Checks a quote file as the publisher would read it and writes a report of what would stop it, be
 * lost or look wrong, counting the complete quotes on the way. The file is read through a
 * WatchedFile so that, beside the line reader's lines, the offset of the first byte 26 is known
 * afterwards. CheckQuoteFile walks the lines once, keeping the quote being collected, a run of
 * empty quotes and a count of findings per kind, and only after the last line adds the findings
 * about the file as a whole, the counts of findings not shown and the total line. CountQuoteFile
 * only counts.
 */
#include "quote/check.h"

#include <algorithm>
#include <cstring>

#include "common/line_reader.h"
#include "common/quote_count.h"
#include "common/text_conventions.h"
#include "quote/collection_reader.h"
#include "quote/import.h"

namespace pithy {

namespace {

// The file as the line reader sees it, with what the reader does not tell:
// where the data ended at a byte 26.
class WatchedFile : public platform::File {
 public:
  // Holds a reference only: the wrapped file must outlive the wrapper.
  explicit WatchedFile(platform::File& file) : file_(file) {}

  // Reads pass through unchanged, and the running offset turns a byte 26 in the buffer into a file
  // offset: with offset_ at 4096 and the byte at index 10, endOfData_ becomes 4106. ReadAt and
  // WriteAt pass straight through and leave offset_ as it is.
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = file_.Read(buffer, size);
    // Only the first byte 26 is kept; once found, later buffers are not searched.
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

// Plural(1, "byte", "bytes") gives "1 byte"; 0 and 2 take the plural.
std::string Plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The kinds of finding, each shown for its first kShownPerKind lines.
enum Kind {
  kEmptyQuotes,
  kLfWithoutCr,
  kCrInLinuxFile,
  kSeparator,
  kControlByte,
  kTooWide,
  kTooManyLines,
  // Findings of kOnce are always written and never counted, so kKinds also sizes the per-kind
  // counters.
  kOnce,  // findings that can be made once only
  kKinds,
};

// The kind, as the line that counts what was not shown names it.
constexpr const char* kKindNames[kKinds] = {
    "runs of empty lines",      "LFs without CR", "CRs in a file of LF line ends", "\"%\" lines in quotes",
    "lines with control bytes", "lines too wide", "quotes with too many lines",    "",
};

}  // namespace

CheckResult CheckQuoteFile(platform::File& file, std::string_view name, std::string& report,
                           const CheckOptions& options) {
  WatchedFile watched(file);
  LineReader reader(watched);
  const std::string at = std::string(name) + ":";
  CheckResult result;
  long told[kKinds] = {};
  // Any finding makes the result unsound, shown or not; past kShownPerKind of one kind it is only
  // counted, for the "not shown" line at the end. A line of 0 writes no line number.
  const auto say = [&](Kind kind, long line, const std::string& what) {
    result.sound = false;
    if (kind != kOnce && ++told[kind] > kShownPerKind) return;
    report += at + (line > 0 ? std::to_string(line) + ":" : "") + " " + what + "\n";
  };

  long line = 1;          // the next line as an editor numbers it: LF ends a line there
  long quote = 1;         // the number of the quote being collected
  long quoteLine = 0;     // its first line; 0 while it has none
  // With two lines of 10 and 20 bytes, held is 34, the same sum that is compared with kMaxText.
  std::size_t held = 0;   // its bytes as the publisher holds them, CR LF after each line
  std::size_t lines = 0;  // its lines
  long emptyFirst = 0;    // a run of empty quotes: the first one's number,
  long emptyLine = 0;     // the line that ends it,
  long emptyCount = 0;    // and how many there are
  long stoppedAt = 0;

  // Reports a pending run of empty quotes once, when a line with text, the end of the file or an
  // over-long line ends it. Three empty lines holding quotes 3 to 5 make one finding, "quotes 3 to
  // 5 are empty".
  const auto endEmptyRun = [&] {
    if (emptyCount == 0) return;
    const std::string where = emptyFirst == 1 ? " at the start: " : " after an empty line: ";
    if (emptyCount == 1) {
      say(kEmptyQuotes, emptyLine,
          "empty line" + where + "quote " + std::to_string(emptyFirst) +
              " is empty, and choosing it ends in the fault report");
    } else {
      say(kEmptyQuotes, emptyLine,
          std::to_string(emptyCount) + " empty lines" + where + "quotes " + std::to_string(emptyFirst) +
              " to " + std::to_string(emptyFirst + emptyCount - 1) +
              " are empty, and choosing one ends in the fault report");
    }
    emptyCount = 0;
  };
  // Called for a quote that has lines when it ends; the lines limit is tested only when
  // options.maxLines is above 0.
  const auto endQuote = [&] {
    if (held > kMaxText) {
      say(kOnce, quoteLine,
          "quote " + std::to_string(quote) + " holds " + std::to_string(held) + " bytes, more than " +
              std::to_string(kMaxText) + ": publishing it or any quote after it ends in the fault report");
    }
    if (options.maxLines > 0 && lines > options.maxLines) {
      say(kTooManyLines, quoteLine,
          "quote " + std::to_string(quote) + " has " + std::to_string(lines) + " lines, more than " +
              std::to_string(options.maxLines));
    }
  };
  // Every line of a quote: what import would have mended.
  const auto lookAt = [&](long here, const Text& text) {
    if (FortuneSeparator(text)) {
      say(kSeparator, here,
          "\"%\" alone in quote " + std::to_string(quote) +
              ": a fortune file's separator, published as part of the quote (import reads such a file as "
              "fortune)");
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      // CR and LF inside a line are told as line ends.
      if ((byte < 32 || byte == 127) && byte != kCR && byte != kLF) {
        say(kControlByte, here,
            "control byte " + std::to_string(byte) + " at column " + std::to_string(i + 1) + " in quote " +
                std::to_string(quote) + ": not shown as a character (import leaves such bytes out)");
        // Only the first control byte of a line is reported.
        break;
      }
    }
    if (options.maxWidth > 0 && text.size() > options.maxWidth) {
      say(kTooWide, here,
          "line of " + std::to_string(text.size()) + " columns in quote " + std::to_string(quote) +
              ", wider than " + std::to_string(options.maxWidth));
    }
  };

  Text text;
  while (!reader.AtEnd()) {
    const long here = line;
    try {
      reader.ReadLine(text);
    } catch (const Fault& fault) {
      // Only a line too long for a text becomes a finding; any other fault leaves the check. After
      // it nothing more is read, and stoppedAt keeps the end-of-file findings from being made.
      if (fault.code() != kOutOfTextSpace) throw;
      endEmptyRun();
      say(kOnce, here,
          "a line longer than " + std::to_string(kMaxText) + " bytes in quote " + std::to_string(quote) +
              ": publishing it or any quote after it ends in the fault report; the rest of the file is not "
              "checked");
      stoppedAt = here;
      break;
    }
    if (!text.empty()) endEmptyRun();
    if (reader.Convention() == LineConvention::kDos) {
      const auto lfs = static_cast<long>(std::count(text.begin(), text.end(), kLF));
      line += 1 + lfs;
      if (lfs > 0) {
        say(kLfWithoutCr, here,
            "LF without CR: the publisher reads lines " + std::to_string(here) + " to " +
                std::to_string(here + lfs) + " as one line");
      }
    } else {
      ++line;
      // Only a CR after the first 64 KB gets here: the file was judged by them.
      if (text.find(kCR) != Text::npos) {
        say(kCrInLinuxFile, here,
            "CR in a file whose first 64 KB end their lines with LF alone: the publisher reads it as a byte "
            "of "
            "the line");
      }
    }
    // A line with text joins the current quote, and its first such line fixes quoteLine for that
    // quote's findings.
    if (!text.empty()) {
      if (quoteLine == 0) {
        quoteLine = here;
        if (quote == kRandomModeQuotes + 1) {
          say(kOnce, here,
              "quote " + std::to_string(quote) + " begins here: random mode draws from the first " +
                  std::to_string(kRandomModeQuotes) + " quotes only, never this one or any after it");
        }
      }
      held += text.size() + 2;
      ++lines;
      lookAt(here, text);
      continue;
    }
    // An empty line that comes before any text is a quote of its own that is empty; after text it
    // completes the quote. Either way the next quote number begins.
    if (quoteLine == 0) {
      if (emptyCount == 0) emptyFirst = quote;
      emptyLine = here;
      ++emptyCount;
    } else {
      endQuote();
      ++result.complete;
    }
    ++quote;
    quoteLine = 0;
    held = 0;
    lines = 0;
  }
  // A last quote without its empty line is checked but not counted as complete.
  if (stoppedAt == 0) {
    endEmptyRun();
    if (quoteLine != 0) {
      endQuote();
      say(kOnce, quoteLine,
          "the last quote (quote " + std::to_string(quote) +
              ") has no empty line after it: it is never published");
    }
  }
  // after is the count of bytes up to and including the byte 26: with the byte at offset 99 and a
  // size of 105, after is 100 and 5 bytes are reported.
  if (watched.endOfData() >= 0) {
    const std::uint64_t size = file.Size();
    const auto after = static_cast<std::uint64_t>(watched.endOfData()) + 1;
    if (size > after) {
      const auto n = static_cast<long>(size - after);
      say(kOnce, 0,
          Plural(n, "byte", "bytes") + " after the ^Z at byte " + std::to_string(after) +
              (n == 1 ? " is" : " are") + " never read");
    }
  }
  if (result.complete == 0) say(kOnce, 0, "no complete quote: every quote must end with an empty line");
  // Findings of kOnce are never counted, so only the capped kinds get a "more not shown" line.
  for (int kind = 0; kind < kOnce; ++kind) {
    if (told[kind] > kShownPerKind) {
      report += std::string(name) + ": " + std::to_string(told[kind] - kShownPerKind) + " more " +
                kKindNames[kind] + " not shown\n";
    }
  }
  report += std::string(name) + ": " + Plural(result.complete, "complete quote", "complete quotes");
  if (stoppedAt != 0) report += " before line " + std::to_string(stoppedAt);
  report += "\n";
  result.stopped = stoppedAt != 0;
  return result;
}

QuoteCountResult CountQuoteFile(platform::File& file) {
  LineReader reader(file);
  // The progress callback does nothing; the stored count is derived from the counted one by
  // StoredQuoteCount.
  const long counted = CountQuoteBlocks(reader, [](long) {});
  return {counted, StoredQuoteCount(counted)};
}

}  // namespace pithy
