// The quote search against a plain one that reads the quote file line by line
// and collects every quote: both find the same quote, or both run out, or
// both end with the same fault at the same step.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "publisher/quote_selection.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_file_system.h"

namespace pithy {
namespace {

constexpr char kQuoteFile[] = "QUOTES.TXT";

struct Outcome {
  enum Kind { kFound, kRanOut, kFault } kind = kFound;
  Text quote;               // kFound
  long completeQuotes = 0;  // kRanOut: the quotes ended by an empty line
  int code = 0;             // kFault
  Step location = Step::kPassBegins;
};

// The search the plain way: quotes are numbered from 1, each ended by an
// empty line; a collected quote, each of its lines with CR LF, is a text and
// so holds at most 32767 bytes.
Outcome PlainSearch(const std::vector<std::string>& lines, long wanted) {
  Outcome outcome;
  std::size_t next = 0;
  for (long counter = 1;; ++counter) {
    Text collected;
    for (;;) {
      if (next == lines.size()) {
        outcome.kind = Outcome::kRanOut;
        outcome.completeQuotes = counter - 1;
        return outcome;
      }
      const std::string& line = lines[next++];
      if (line.empty()) break;
      if (collected.size() + line.size() + 2 > kMaxText) {
        outcome.kind = Outcome::kFault;
        outcome.code = kOutOfTextSpace;
        outcome.location = Step::kAppendQuoteLine;
        return outcome;
      }
      collected += line + "\r\n";
    }
    if (counter != wanted) continue;
    if (collected.empty()) {
      outcome.kind = Outcome::kFault;
      outcome.code = kIllegalCall;
      outcome.location = Step::kTrimQuote;
      return outcome;
    }
    collected.resize(collected.size() - 2);
    outcome.quote = collected;
    return outcome;
  }
}

}  // namespace
}  // namespace pithy

// Input: the mode ('S', 'R' or any other byte), LastQuote (a signed byte;
// 127 stands for the largest long) and QuoteCount as signed bytes, the time
// of day in steps of about five minutes, a settings byte (bit 0: inflation,
// up to 96 KB; bit 1: this pass is already a restart; bits 2..4: the number
// that ran out before it; bits 6..7: the complete quotes the pass before
// counted), then the quote file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pithy;
  fuzz::Input input(data, size);
  const char mode = static_cast<char>(input.Byte());
  const std::uint8_t lastByte = input.Byte();
  const std::int32_t last = lastByte == 0x7F ? INT32_MAX : static_cast<std::int8_t>(lastByte);
  const auto count = static_cast<std::int16_t>(input.SignedByte());
  const double seconds = input.Byte() * 337.25;
  const std::uint8_t settings = input.Byte();
  const std::string quotes = input.File((settings & 1) != 0, 96 * 1024);

  ConfigRecord record;
  record.SetDefaults();
  record.SetQuotePath(kQuoteFile);
  record.SetQuoteMode(std::string(1, mode));
  record.SetLastQuote(last);
  record.SetQuoteCount(count);
  const std::string recordBytes(record.bytes.data(), record.bytes.size());

  platform::MemoryFileSystem fs;
  fs.files[kConfigFileName] = recordBytes;
  fs.files[kQuoteFile] = quotes;
  platform::FixedClock clock({1992, 9, 20, seconds});
  RunState state(fs, clock);
  state.restarted = (settings & 2) != 0;
  // The number that ran out on the pass before; the draw of a restarted
  // pass avoids it.
  if (state.restarted) {
    state.exhaustedNumber = (settings >> 2) & 7;
    state.completeQuotes = (settings >> 6) & 3;
  }
  state.channels.Open(kConsoleChannel, "CON", kModeOutput);
  OpenConfig(state.channels, kConfigChannel);
  ReadConfig(state.channels, kConfigChannel, state.record);

  Outcome got;
  int status = -1;
  try {
    SelectQuote(state);
    got.quote = state.quote;
  } catch (const RestartRun& restart) {
    got.kind = Outcome::kRanOut;
    got.completeQuotes = static_cast<long>(restart.completeQuotes);
    FUZZ_CHECK(restart.exhaustedNumber == state.quoteNumberSought);
  } catch (const EndRun& end) {
    got.kind = Outcome::kRanOut;
    status = end.status;
  } catch (const Fault& fault) {
    got.kind = Outcome::kFault;
    got.code = fault.code();
    got.location = state.location;
  }
  state.channels.CloseAll();

  // The number looked for comes from the mode; a random draw without a count
  // stops before any search, and so does one with a count past 32767.
  if (mode == 'S' && last == INT32_MAX) {
    FUZZ_CHECK(got.kind == Outcome::kFault && got.code == kOverflow &&
               got.location == Step::kAdvanceLastQuote);
    return 0;
  }
  if (mode == 'R' && count <= 0) {
    FUZZ_CHECK(got.kind == Outcome::kRanOut && status == 1);
    FUZZ_CHECK(fs.files[kConfigFileName] == recordBytes);
    return 0;
  }
  const long sought = state.quoteNumberSought;
  if (mode == 'S') FUZZ_CHECK(sought == last + 1);
  if (mode == 'R') {
    // After a restart the draw is from the quotes the pass before counted.
    const long drawnFrom =
        state.restarted && state.completeQuotes > 0 ? static_cast<long>(state.completeQuotes) : count;
    FUZZ_CHECK(sought >= 1 && sought <= drawnFrom);
    FUZZ_CHECK(sought != state.exhaustedNumber || drawnFrom == 1);
  }
  if (mode != 'S' && mode != 'R') FUZZ_CHECK(sought == last);

  const std::vector<std::string> lines = fuzz::NaiveLines(quotes);
  const Outcome expected = PlainSearch(lines, sought);
  FUZZ_CHECK(got.kind == expected.kind);
  switch (expected.kind) {
    case Outcome::kFound: {
      FUZZ_CHECK(got.quote == expected.quote);
      const std::string shown = "Quote:\r\n" + expected.quote + "\r\n";
      FUZZ_CHECK(fs.console.size() >= shown.size() &&
                 fs.console.compare(fs.console.size() - shown.size(), shown.size(), shown) == 0);
      // Sequential mode has stored the number it publishes; no other mode
      // stores anything.
      std::string stored = recordBytes;
      if (mode == 'S') {
        ConfigRecord advanced = record;
        advanced.SetLastQuote(last + 1);
        stored.assign(advanced.bytes.data(), advanced.bytes.size());
      }
      FUZZ_CHECK(fs.files[kConfigFileName] == stored);
      break;
    }
    case Outcome::kRanOut: {
      // LastQuote 0 on disk, every other byte as read; a pass that is
      // already a restart stops instead of restarting again.
      std::string reset = recordBytes;
      reset.replace(ConfigRecord::kLastQuoteAt, 4, std::string(4, '\0'));
      FUZZ_CHECK(fs.files[kConfigFileName] == reset);
      FUZZ_CHECK(status == (state.restarted ? 1 : -1));
      // The restart carries the count of the quotes that are there.
      if (!state.restarted) FUZZ_CHECK(got.completeQuotes == expected.completeQuotes);
      break;
    }
    case Outcome::kFault:
      FUZZ_CHECK(got.code == expected.code);
      // A single line past the limit may be refused as it is read.
      FUZZ_CHECK(got.location == expected.location ||
                 (got.code == kOutOfTextSpace && got.location == Step::kReadQuoteLine &&
                  std::any_of(lines.begin(), lines.end(),
                              [](const std::string& line) { return line.size() > kMaxText; })));
      break;
  }
  return 0;
}
