#include "publisher/splicing.h"

#include "common/system_values.h"
#include "publisher/field_splitter.h"
#include "publisher/quote_block.h"

namespace pithy {

namespace {

// What is spliced into a destination, with the line ends of its source.
struct SplicedTexts {
  Text lineEnd;
  Text block;
  CreditLines credits;
};

// A text composed with CR LF between its lines, as a Linux file writes it.
// Its lines hold no CR LF of their own: a DOS line cannot hold a CR, a Linux
// line cannot hold an LF.
Text WithLinuxLineEnds(const Text& text) {
  Text converted;
  converted.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kCR && i + 1 < text.size() && text[i + 1] == kLF) continue;
    converted += text[i];
  }
  return converted;
}

void WriteAsLine(RunState& state, const SplicedTexts& texts, const Text& text) {
  state.channels.Write(kDestinationChannel, text);
  state.channels.Write(kDestinationChannel, texts.lineEnd);
}

// The bytes from the source's first byte 26 on (an art file's SAUCE record)
// end the destination as they are.
void CopyAfterData(RunState& state) {
  char piece[8192];
  for (;;) {
    state.location = 148;
    const std::size_t got = state.channels.ReadAfterData(kSourceChannel, piece, sizeof piece);
    if (got == 0) return;
    state.location = 149;
    state.channels.Write(kDestinationChannel, std::string_view(piece, got));
  }
}

void WarnOfBlanks(RunState& state, const Text& destination) {
  if (destination.empty()) return;
  const Text shown = "destination '" + ShownName(destination) + "' ";
  if (destination.front() == ' ') state.Warn(shown + "begins with a blank, which is part of the file name");
  if (destination.back() == ' ') state.Warn(shown + "ends with a blank, which is not part of the file name");
}

// Copies one source to its destination with the first marker line replaced.
void SpliceTarget(RunState& state, const SplicedTexts (&spliced)[2], const Text& source,
                  const Text& destination, const Text& marker, const Text& style) {
  Channels& channels = state.channels;
  state.location = 120;
  channels.Close(kSourceChannel);
  state.location = 121;
  channels.Open(kSourceChannel, source, kModeInput);
  // File number 2 was closed, at location 122, when the previous target was
  // finished.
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
    state.WriteConsole({"File " + ShownName(source) + " is 0 bytes long! Terminating!"});
    throw EndRun{kExitStopped};
  }
  const SplicedTexts& texts = spliced[channels.Convention(kSourceChannel) == LineConvention::kDos ? 0 : 1];
  const CreditLines& credits = texts.credits;
  state.location = 127;
  bool matched = false;
  // One text holds each line in turn: a screen has thousands of lines a
  // night, and none of them needs room of its own.
  Text line;
  do {
    state.location = 129;
    channels.ReadLine(kSourceChannel, line);
    state.location = 130;
    if (FindText(line, marker) != 0) {
      state.location = 131;
      matched = true;
    } else {
      state.location = 133;
      WriteAsLine(state, texts, line);
    }
    state.location = 135;
  } while (!matched && !channels.AtEnd(kSourceChannel));
  state.location = 136;
  if (matched) {
    state.location = 137;
    WriteAsLine(state, texts, texts.block);
    if (style == "0") {
      state.location = 138;
      WriteAsLine(state, texts, credits.style0);
    } else if (style == "1") {
      state.location = 141;
      state.location = 142;
      WriteAsLine(state, texts, credits.style1);
    } else if (style == "2") {
      state.location = 143;
      state.location = 144;
      WriteAsLine(state, texts, credits.style2);
    }
  }
  state.location = 147;
  while (!channels.AtEnd(kSourceChannel)) {
    state.location = 148;
    channels.ReadLine(kSourceChannel, line);
    state.location = 149;
    WriteAsLine(state, texts, line);
    state.location = 147;
  }
  CopyAfterData(state);
  if (!matched) {
    state.Warn("marker '" + ShownName(marker) + "' not found in " + ShownName(source) + ": " +
               ShownName(destination) + " is an unchanged copy");
  }
  // The copy is complete: it takes the old destination's place now, before
  // the next target line is read, so that no later failure can cost it.
  state.location = 122;
  channels.Close(kDestinationChannel);
}

}  // namespace

void PublishTargets(RunState& state) {
  state.block = ComposeQuoteBlock(state.quote, DateText(state.clock), state.record.IncludeDate(),
                                  state.record.IncludeDayInfo(), state.location);
  const CreditLines credits = ComposeCreditLines(state.siteText, state.location);
  // A destination keeps its source's line ends: index 0 for DOS, 1 for Linux.
  const SplicedTexts spliced[2] = {
      {kCRLF, state.block, credits},
      {"\n",
       WithLinuxLineEnds(state.block),
       {WithLinuxLineEnds(credits.style0), WithLinuxLineEnds(credits.style1),
        WithLinuxLineEnds(credits.style2)}},
  };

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
    state.WriteConsole({ShownName(source) + " >>> " + ShownName(destination)});
    WarnOfBlanks(state, destination);
    SpliceTarget(state, spliced, source, destination, state.fields[3], state.fields[4]);
  }
}

}  // namespace pithy
