#include "publisher/splicing.h"

#include "common/system_values.h"
#include "console/cp437.h"
#include "publisher/field_splitter.h"
#include "publisher/quote_block.h"

namespace pithy {

namespace {

// What is spliced into a destination, with the line ends of its source and
// in the encoding of its reader.
struct SplicedTexts {
  Text lineEnd;
  Text block;
  CreditLines credits;
};
// By the source's line ends (0 DOS, 1 Linux) and the target's reader (0 code
// page 437, 1 UTF-8).
using SplicedSet = SplicedTexts[2][2];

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

SplicedTexts WithLinuxLineEnds(const SplicedTexts& dos) {
  return {"\n",
          WithLinuxLineEnds(dos.block),
          {WithLinuxLineEnds(dos.credits.style0), WithLinuxLineEnds(dos.credits.style1),
           WithLinuxLineEnds(dos.credits.style2)}};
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
    state.location = Step::kReadRestLine;
    const std::size_t got = state.channels.ReadAfterData(kSourceChannel, piece, sizeof piece);
    if (got == 0) return;
    state.location = Step::kCopyRestLine;
    state.channels.Write(kDestinationChannel, std::string_view(piece, got));
  }
}

void WarnOfSiteText(RunState& state, const SiteText& site) {
  if (site.missing == 1) {
    state.Warn(
        "PITHYDAY_SITE holds 1 character that code page 437 lacks: a '?' stands for it on the code-page-437 "
        "and ASCII screens");
  } else if (site.missing > 1) {
    state.Warn("PITHYDAY_SITE holds " + std::to_string(site.missing) +
               " characters that code page 437 lacks: a '?' stands for each on the code-page-437 and ASCII "
               "screens");
  }
  if (site.bytesCut > 0) {
    state.Warn("PITHYDAY_SITE is longer than the " + std::to_string(kMaxSiteText) +
               " characters the credit line holds: its last " + std::to_string(site.bytesCut) +
               (site.bytesCut == 1 ? " byte is cut" : " bytes are cut"));
  }
}

void WarnOfBlanks(RunState& state, const Text& destination) {
  if (destination.empty()) return;
  const Text shown = "destination '" + ShownName(destination) + "' ";
  if (destination.front() == ' ') state.Warn(shown + "begins with a blank, which is part of the file name");
  if (destination.back() == ' ') state.Warn(shown + "ends with a blank, which is not part of the file name");
}

// A dry run's destination, as it would be written, on the console.
void ShowDestination(RunState& state, const Text& name, Encoding encoding) {
  const std::string* written = state.dryRun->Written(name);
  if (written != nullptr) state.WriteConsoleUtf8(ShownOnTerminal(*written, encoding == Encoding::kUtf8));
}

// A fifth field "utf-8", in any case of letters, writes the target for a
// UTF-8 reader. A line of four fields or fewer means what it always meant,
// whatever an earlier line left in the fifth slot.
Encoding TargetEncoding(RunState& state, long fieldsGiven, const Text& destination) {
  if (fieldsGiven < 5) return Encoding::kCp437;
  const Text& field = state.fields[5];
  if (UpperCase(field) == "UTF-8") return Encoding::kUtf8;
  state.Warn("target line for " + ShownName(destination) + ": fifth field '" + ShownName(field) +
             "' ignored; only utf-8 is known there");
  return Encoding::kCp437;
}

// Copies one source to its destination with the first marker line replaced.
void SpliceTarget(RunState& state, const SplicedSet& spliced, const Text& source, const Text& destination,
                  const Text& marker, const Text& style, Encoding encoding) {
  Channels& channels = state.channels;
  state.location = Step::kCloseSource;
  channels.Close(kSourceChannel);
  state.location = Step::kOpenSource;
  channels.Open(kSourceChannel, source, kModeInput);
  // File number 2 was closed (Step::kCloseDestination) when the previous
  // target was finished.
  state.location = Step::kCreateDestination;
  // Writing a destination over its own source would destroy the source that
  // serves again tomorrow: refuse before anything is written.
  const Text destinationName = TrimTrailingBlanks(destination);
  if (channels.FileOf(kSourceChannel).SameFileAs(destinationName)) {
    throw Fault::Described(kPathFileAccessError,
                           "Destination " + destinationName + " is the source file itself");
  }
  channels.Open(kDestinationChannel, destination, kModeOutput, platform::Sharing::kShared, 0,
                Replacement::kAtClose);
  state.location = Step::kSourceEmptyTest;
  if (channels.AtEnd(kSourceChannel)) {
    state.location = Step::kSourceEmptyEnd;
    state.WriteConsole({"File " + state.ConsoleName(source) + " is 0 bytes long! Terminating!"});
    throw EndRun{kExitStopped};
  }
  const SplicedTexts& texts = spliced[channels.Convention(kSourceChannel) == LineConvention::kDos ? 0 : 1]
                                     [encoding == Encoding::kUtf8 ? 1 : 0];
  const CreditLines& credits = texts.credits;
  state.location = Step::kSearchMarker;
  bool matched = false;
  // One text holds each line in turn: a screen has thousands of lines a
  // night, and none of them needs room of its own.
  Text line;
  do {
    state.location = Step::kReadSourceLine;
    channels.ReadLine(kSourceChannel, line);
    state.location = Step::kFindMarker;
    if (FindText(line, marker) != 0) {
      state.location = Step::kMarkerFound;
      matched = true;
    } else {
      state.location = Step::kCopyLine;
      WriteAsLine(state, texts, line);
    }
    state.location = Step::kSourceAtEnd;
  } while (!matched && !channels.AtEnd(kSourceChannel));
  state.location = Step::kMatchTest;
  if (matched) {
    state.location = Step::kWriteBlock;
    WriteAsLine(state, texts, texts.block);
    if (style == "0") {
      state.location = Step::kWriteCredit0;
      WriteAsLine(state, texts, credits.style0);
    } else if (style == "1") {
      state.location = Step::kWriteCredit1;
      WriteAsLine(state, texts, credits.style1);
    } else if (style == "2") {
      state.location = Step::kWriteCredit2;
      WriteAsLine(state, texts, credits.style2);
    }
  }
  state.location = Step::kRestAtEnd;
  while (!channels.AtEnd(kSourceChannel)) {
    state.location = Step::kReadRestLine;
    channels.ReadLine(kSourceChannel, line);
    state.location = Step::kCopyRestLine;
    WriteAsLine(state, texts, line);
    state.location = Step::kRestAtEnd;
  }
  CopyAfterData(state);
  if (!matched) {
    state.Warn("marker '" + ShownName(marker) + "' not found in " + ShownName(source) + ": " +
               ShownName(destination) + " is an unchanged copy");
  }
  // The copy is complete: it takes the old destination's place now, before
  // the next target line is read, so that no later failure can cost it.
  state.location = Step::kCloseDestination;
  channels.Close(kDestinationChannel);
  if (state.dryRun != nullptr && state.settings.show) ShowDestination(state, destinationName, encoding);
}

}  // namespace

void PublishTargets(RunState& state) {
  state.block = ComposeQuoteBlock(state.quote, DateText(state.clock), state.record.IncludeDate(),
                                  state.record.IncludeDayInfo(), state.location);
  const SiteText& site = state.settings.site;
  WarnOfSiteText(state, site);
  const CreditLines credits = ComposeCreditLines(site.cp437, state.location);
  const CreditLines utf8Credits = ComposeCreditLines(site.utf8, state.location, Encoding::kUtf8);
  // A destination keeps its source's line ends; a UTF-8 target gets the
  // spliced texts in UTF-8, while its source's bytes are copied as they are.
  const SplicedTexts dos = {kCRLF, state.block, credits};
  const SplicedTexts dosUtf8 = {kCRLF, Cp437ToUtf8(state.block), utf8Credits};
  const SplicedSet spliced = {
      {dos, dosUtf8},
      {WithLinuxLineEnds(dos), WithLinuxLineEnds(dosUtf8)},
  };

  Channels& channels = state.channels;
  state.location = Step::kOpenTargetList;
  channels.Open(kTargetListChannel, kTargetListName, kModeInput);
  state.location = Step::kTargetListEmptyTest;
  if (channels.AtEnd(kTargetListChannel)) {
    state.location = Step::kTargetListEmptyLine;
    state.WriteConsole({"PITHYDAY.FIL empty!"});
    state.location = Step::kTargetListEmptyEnd;
    throw EndRun{kExitStopped};
  }
  for (;;) {
    state.location = Step::kTargetListAtEnd;
    if (channels.AtEnd(kTargetListChannel)) break;
    state.location = Step::kReadTargetLine;
    const long fieldsGiven = SplitFields(channels.ReadLine(kTargetListChannel), ",", state.fields);
    const Text& source = state.fields[1];
    const Text& destination = state.fields[2];
    state.location = Step::kShowTarget;
    state.WriteConsole({state.ConsoleName(source) + " >>> " + state.ConsoleName(destination)});
    WarnOfBlanks(state, destination);
    const Encoding encoding = TargetEncoding(state, fieldsGiven, destination);
    SpliceTarget(state, spliced, source, destination, state.fields[3], state.fields[4], encoding);
  }
}

}  // namespace pithy
