#include "publisher/quote_selection.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <string>

#include "common/system_values.h"

namespace pithy {

std::int32_t DrawQuoteNumber(platform::Clock& clock, Random& random, std::int32_t count, int pass,
                             long exhausted) {
  const Text date = DateText(clock);
  const auto month = static_cast<std::uint64_t>(TextToNumber(LeftText(date, 2)));
  const auto day = static_cast<std::uint64_t>(TextToNumber(MidText(date, 4, 2)));
  const auto year = static_cast<std::uint64_t>(TextToNumber(RightText(date, 4)));
  // The seconds at the resolution they come with: the bits of the value.
  const auto seconds = std::bit_cast<std::uint32_t>(ClockSeconds(clock));
  const std::uint64_t moment = ((year * 10000 + month * 100 + day) << 32) | seconds;
  random.Reseed(Mix64(Mix64(moment) ^ static_cast<std::uint64_t>(pass)));
  for (;;) {
    const auto number = static_cast<std::int32_t>(random.NextBelow(static_cast<std::uint32_t>(count))) + 1;
    if (number != exhausted || count == 1) return number;
  }
}

namespace {

// A random draw past the quotes of the file: a QuoteCount larger than what
// reindexing counts now (the last run of lines without an empty line after
// it, or the empty file, counts as one more) was stored for another file or
// before quotes were taken out.
void WarnOfQuoteCount(RunState& state, std::int64_t complete, bool trailing) {
  const std::int64_t blocks = complete + (trailing || complete == 0 ? 1 : 0);
  if (state.record.QuoteMode() != 'R' || state.record.QuoteCount() <= blocks) return;
  state.Warn("QuoteCount in PITHYDAY.CFG is " + std::to_string(state.record.QuoteCount()) +
             ", more than the " + std::to_string(blocks) + " quotes of " +
             ShownName(TrimTrailingBlanks(state.record.QuotePath())) + ": pithyset reindex mends it");
}

// The pass ran out of quotes, having counted the complete ones (complete)
// and seen lines after the last of them (trailing).
[[noreturn]] void RunOut(RunState& state, std::int64_t complete, bool trailing) {
  if (!state.restarted) WarnOfQuoteCount(state, complete, trailing);
  state.location = Step::kReopenConfig;
  OpenConfig(state.channels, kResetChannel, platform::Sharing::kDenyWrite);
  state.location = Step::kResetLastQuote;
  state.record.SetLastQuote(0);
  state.location = Step::kWriteResetConfig;
  WriteConfig(state.channels, kResetChannel, state.record);
  state.location = Step::kCloseResetConfig;
  state.channels.Close(kResetChannel);
  state.location = Step::kRestart;
  if (!state.restarted) throw RestartRun{state.quoteNumberSought, complete};
  // A pass after a restart that runs out again would run out every time:
  // the file holds no complete quote for the number this pass looked for.
  state.WriteConsole({"No complete quote numbered", state.quoteNumberSought, "in ",
                      state.ConsoleName(TrimTrailingBlanks(state.record.QuotePath())),
                      ": every quote must end with an empty line."});
  throw EndRun{kExitStopped};
}

}  // namespace

void SelectQuote(RunState& state) {
  ConfigRecord& record = state.record;
  state.location = Step::kQuoteMode;
  if (record.QuoteMode() == 'S') {
    state.location = Step::kAdvanceLastQuote;
    const long next = static_cast<long>(record.LastQuote()) + 1;
    if (next > 2147483647L) throw Fault(kOverflow);
    record.SetLastQuote(static_cast<std::int32_t>(next));
    state.location = Step::kStoreLastQuote;
    WriteConfig(state.channels, kConfigChannel, record);
  }
  state.location = Step::kCloseConfig;
  state.channels.Close(kConfigChannel);
  if (record.QuoteMode() == 'R') {
    if (record.QuoteCount() == 0) {
      state.WriteConsole({"Please select option 3 from the menu in PITHYSET to rebuild"});
      state.WriteConsole({"the quick index file"});
      throw EndRun{kExitStopped};
    }
    // A count past 32767, written by an older utility, reads as negative.
    if (record.QuoteCount() < 0) {
      state.WriteConsole(
          {"The quote count in PITHYDAY.CFG is not valid: reindex the quote file with PITHYSET (option 3)."});
      throw EndRun{kExitStopped};
    }
    // After a restart the draw is from the complete quotes that the pass
    // before counted, so that a file with one complete quote publishes it
    // whatever QuoteCount says.
    const std::int32_t count =
        state.restarted && state.completeQuotes > 0
            ? static_cast<std::int32_t>(std::min<std::int64_t>(state.completeQuotes, INT32_MAX))
            : record.QuoteCount();
    record.SetLastQuote(
        DrawQuoteNumber(state.clock, state.random, count, state.restarted ? 2 : 1, state.exhaustedNumber));
  }
  const std::int32_t wanted = record.LastQuote();
  state.quoteNumberSought = wanted;
  state.WriteConsole({"Quote number:", static_cast<long>(wanted), "chosen(",
                      record.QuoteMode() == 'R' ? "Random" : "Sequential", ")... Searching for quote..."});

  state.location = Step::kOpenQuoteFile;
  state.channels.Open(kQuoteChannel, record.QuotePath(), kModeInput, platform::Sharing::kDenyWrite);
  Channels& channels = state.channels;
  // The quotes before the wanted one are only measured: the text limit holds
  // for every quote, but nothing is copied until the wanted quote comes. A
  // number that names no quote (0 or below) is looked for to the end.
  state.location = Step::kBeginQuote;
  state.quote.clear();
  state.location = Step::kCountQuote;
  const std::int64_t before = wanted > 0 ? wanted - 1 : INT64_MAX;
  state.location = Step::kReadQuoteLine;
  const LineReader::Blocks skipped = channels.SkipBlocks(kQuoteChannel, before, kMaxText);
  state.location = Step::kAppendQuoteLine;
  if (skipped.overLimit) throw Fault(kOutOfTextSpace);
  if (skipped.closed != before) RunOut(state, skipped.closed, skipped.trailing);
  for (;;) {
    state.location = Step::kQuoteFileAtEnd;
    bool atEnd;
    try {
      atEnd = channels.AtEnd(kQuoteChannel);
    } catch (const Fault&) {
      // Looking for the end reads ahead; what fails there is a read failure.
      state.location = Step::kReadQuoteLine;
      throw;
    }
    // Every quote before the wanted one is complete.
    if (atEnd) RunOut(state, before, !state.quote.empty());
    state.location = Step::kReadQuoteLine;
    Text line = channels.ReadLine(kQuoteChannel);
    if (line.empty()) break;
    state.location = Step::kAppendQuoteLine;
    AppendText(state.quote, line);
    AppendText(state.quote, kCRLF);
  }
  // An empty quote has no line end to take off.
  state.location = Step::kTrimQuote;
  if (state.quote.size() < 2) throw Fault(kIllegalCall);
  state.quote.resize(state.quote.size() - 2);
  state.location = Step::kShowQuoteLabel;
  state.WriteConsole({"Quote:"});
  state.location = Step::kShowQuote;
  state.WriteConsole({state.quote});
}

}  // namespace pithy
