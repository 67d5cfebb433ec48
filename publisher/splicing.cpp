#include "publisher/splicing.h"

#include "common/system_values.h"
#include "publisher/field_splitter.h"
#include "publisher/quote_block.h"

namespace pithy {

namespace {

void WriteAsLine(RunState& state, const Text& text) {
  state.channels.Write(kDestinationChannel, text);
  state.channels.Write(kDestinationChannel, kCRLF);
}

// Copies one source to its destination with the first marker line replaced.
void SpliceTarget(RunState& state, const CreditLines& credits, const Text& source, const Text& destination,
                  const Text& marker, const Text& style) {
  Channels& channels = state.channels;
  state.location = 120;
  channels.Close(kSourceChannel);
  state.location = 121;
  channels.Open(kSourceChannel, source, kModeInput);
  state.location = 122;
  channels.Close(kDestinationChannel);
  state.location = 123;
  // Writing a destination over its own source would destroy the source that
  // serves again tomorrow: refuse before anything is written.
  const Text destinationName = TrimTrailingBlanks(destination);
  if (channels.FileOf(kSourceChannel).SameFileAs(destinationName)) {
    throw Fault::Described(kPathFileAccessError,
                           "Destination " + destinationName + " is the source file itself");
  }
  channels.Open(kDestinationChannel, destination, kModeOutput, platform::Sharing::kShared, 0,
                Replacement::kAtClose);
  state.location = 124;
  if (channels.AtEnd(kSourceChannel)) {
    state.location = 125;
    state.WriteConsole({"File " + source + " is 0 bytes long! Terminating!"});
    throw EndRun{kExitStopped};
  }
  state.location = 127;
  bool matched = false;
  do {
    state.location = 129;
    const Text line = channels.ReadLine(kSourceChannel);
    state.location = 130;
    if (FindText(line, marker) != 0) {
      state.location = 131;
      matched = true;
    } else {
      state.location = 133;
      WriteAsLine(state, line);
    }
    state.location = 135;
  } while (!matched && !channels.AtEnd(kSourceChannel));
  state.location = 136;
  if (matched) {
    state.location = 137;
    WriteAsLine(state, state.block);
    if (style == "0") {
      state.location = 138;
      WriteAsLine(state, credits.style0);
    } else if (style == "1") {
      state.location = 141;
      state.location = 142;
      WriteAsLine(state, credits.style1);
    } else if (style == "2") {
      state.location = 143;
      state.location = 144;
      WriteAsLine(state, credits.style2);
    }
  }
  state.location = 147;
  while (!channels.AtEnd(kSourceChannel)) {
    state.location = 148;
    const Text line = channels.ReadLine(kSourceChannel);
    state.location = 149;
    WriteAsLine(state, line);
    state.location = 147;
  }
}

}  // namespace

void PublishTargets(RunState& state) {
  state.block = ComposeQuoteBlock(state.quote, DateText(state.clock), state.record.IncludeDate(),
                                  state.record.IncludeDayInfo(), state.location);
  const CreditLines credits = ComposeCreditLines(state.siteText, state.location);

  Channels& channels = state.channels;
  state.location = 112;
  channels.Open(kTargetListChannel, kTargetListName, kModeInput);
  state.location = 113;
  if (channels.AtEnd(kTargetListChannel)) {
    state.location = 114;
    state.WriteConsole({"PITHYDAY.FIL empty!"});
    state.location = 115;
    throw EndRun{kExitStopped};
  }
  for (;;) {
    state.location = 117;
    if (channels.AtEnd(kTargetListChannel)) break;
    state.location = 118;
    SplitFields(channels.ReadLine(kTargetListChannel), ",", state.fields);
    const Text& source = state.fields[1];
    const Text& destination = state.fields[2];
    state.location = 119;
    state.WriteConsole({source + " >>> " + destination});
    SpliceTarget(state, credits, source, destination, state.fields[3], state.fields[4]);
  }
}

}  // namespace pithy
