#include "publisher/quote_selection.h"

#include <cstdint>

#include "common/system_values.h"

namespace pithy {

namespace {

// The quote number of a random-mode run: seeded from the date and the clock,
// so that runs on different days, or at different times, draw differently.
std::int32_t DrawQuoteNumber(RunState& state) {
  const Text date = DateText(state.clock);
  const double a = TextToNumber(MidText(date, 3, 2));
  const double b = TextToNumber(LeftText(date, 2));
  long s = RoundToInteger(ClockSeconds(state.clock) + a * b, IntKind::kLong);
  s = RoundToInteger(static_cast<double>(s) + TextToNumber(RightText(date, 2)), IntKind::kLong);
  const long s1 = RoundToInteger(static_cast<double>(IntMod(s, 32766)), IntKind::kShort);
  state.random.Reseed(static_cast<double>(s1));
  state.random.Next();
  state.random.Reseed(static_cast<double>(s));
  if (state.record.QuoteCount() == 0) {
    state.WriteConsole({"Please select option 3 from the menu in PITHYSET to rebuild"});
    state.WriteConsole({"the quick index file"});
    throw EndRun{kExitStopped};
  }
  const double r = state.random.Next();
  return static_cast<std::int32_t>(
      RoundToInteger(FloorOf(r * state.record.QuoteCount()) + 1, IntKind::kLong));
}

[[noreturn]] void RunOut(RunState& state) {
  state.location = 66;
  OpenConfig(state.channels, kResetChannel, platform::Sharing::kDenyWrite);
  state.location = 67;
  state.record.SetLastQuote(0);
  state.location = 68;
  WriteConfig(state.channels, kResetChannel, state.record);
  state.location = 69;
  state.channels.Close(kResetChannel);
  state.location = 70;
  if (!state.restarted) throw RestartRun{};
  // A pass after a restart that runs out again would run out every time:
  // the file holds no complete quote for the number this pass looked for.
  state.WriteConsole({"No complete quote numbered", state.quoteNumberSought, "in ",
                      TrimTrailingBlanks(state.record.QuotePath()),
                      ": every quote must end with an empty line."});
  throw EndRun{kExitStopped};
}

}  // namespace

void SelectQuote(RunState& state) {
  ConfigRecord& record = state.record;
  state.location = 57;
  if (record.QuoteMode() == 'S') {
    state.location = 58;
    const long next = static_cast<long>(record.LastQuote()) + 1;
    if (next > 2147483647L) throw Fault(kOverflow);
    record.SetLastQuote(static_cast<std::int32_t>(next));
    state.location = 59;
    WriteConfig(state.channels, kConfigChannel, record);
  }
  state.location = 60;
  state.channels.Close(kConfigChannel);
  if (record.QuoteMode() == 'R') record.SetLastQuote(DrawQuoteNumber(state));
  const std::int32_t wanted = record.LastQuote();
  state.quoteNumberSought = wanted;
  state.WriteConsole({"Quote number:", static_cast<long>(wanted), "chosen(",
                      record.QuoteMode() == 'R' ? "Random" : "Sequential", ")... Searching for quote..."});

  state.channels.Open(kQuoteChannel, record.QuotePath(), kModeInput, platform::Sharing::kDenyWrite);
  Channels& channels = state.channels;
  // The quotes before the wanted one are only measured: the text limit holds
  // for every quote, but nothing is copied until the wanted quote comes. A
  // number that names no quote (0 or below) is looked for to the end.
  state.location = 62;
  state.quote.clear();
  state.location = 63;
  const std::int64_t before = wanted > 0 ? wanted - 1 : INT64_MAX;
  state.location = 72;
  const LineReader::Blocks skipped = channels.SkipBlocks(kQuoteChannel, before, kMaxText);
  state.location = 73;
  if (skipped.overLimit) throw Fault(kOutOfTextSpace);
  state.location = 65;
  if (skipped.closed != before) RunOut(state);
  for (;;) {
    state.location = 65;
    if (channels.AtEnd(kQuoteChannel)) RunOut(state);
    state.location = 72;
    Text line = channels.ReadLine(kQuoteChannel);
    if (line.empty()) break;
    state.location = 73;
    AppendText(state.quote, line);
    AppendText(state.quote, kCRLF);
  }
  state.location = 75;
  // An empty quote has no line end to take off.
  state.location = 77;
  if (state.quote.size() < 2) throw Fault(kIllegalCall);
  state.quote.resize(state.quote.size() - 2);
  state.location = 78;
  state.WriteConsole({"Quote:"});
  state.location = 79;
  state.WriteConsole({state.quote});
}

}  // namespace pithy
