#include "setup/reindex.h"

#include <chrono>
#include <span>

namespace pithy {

namespace {

// A sysop reads no faster than this; sending every block's number to the
// terminal would make a big quote file count at the speed of the terminal.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
// The clock is looked at only every so many blocks, so that the progress
// costs next to nothing beside the skipping of lines.
constexpr long kBlocksPerClockLook = 256;

void WriteProgress(Console& console, long counter) {
  console.MoveCursor(24, 1);
  console.Write({counter, " quotes so far"}, kContinue);
}

// True when PITHYDAY.CFG holds at least one whole record. Looked at without
// creating the file: a missing file has no quote file path to count.
bool ConfigHoldsRecord(Channels& channels) {
  try {
    channels.Open(kConfigChannel, kConfigFileName, kModeInput);
  } catch (const Fault& fault) {
    if (fault.code() == kFileNotFound) return false;
    throw;
  }
  const bool whole = channels.Length(kConfigChannel) >= static_cast<std::uint64_t>(kRecordLength);
  channels.Close(kConfigChannel);
  return whole;
}

// Lines the sysop must see before the menu clears the screen again.
void Notice(Console& console, std::span<const char* const> lines) {
  console.MoveCursor(20, 1);
  for (const char* line : lines) console.Write({line});
  console.Write({"Press any key to return to the menu..."}, kContinue);
  console.WaitKey();
}

// The faults of opening a quote file that is not there: none by the name, no
// such directory, or no name at all.
bool NamesNoQuoteFile(const Fault& fault) {
  return fault.code() == kFileNotFound || fault.code() == kPathNotFound || fault.code() == kBadFileName;
}

}  // namespace

bool OpenForReindex(Channels& channels, ConfigRecord& record) {
  if (!ConfigHoldsRecord(channels)) return false;
  // The path is the one in the file: edits that were not saved do not count.
  OpenConfig(channels, kConfigChannel);
  ReadConfig(channels, kConfigChannel, record);
  channels.Open(kReindexQuoteChannel, record.QuotePath(), kModeInput);
  return true;
}

std::int16_t StoreQuoteCount(Channels& channels, ConfigRecord& record, long count) {
  const std::int16_t stored = StoredQuoteCount(count);
  record.SetQuoteCount(stored);
  WriteConfig(channels, kConfigChannel, record);
  channels.Close(kReindexQuoteChannel);
  channels.Close(kConfigChannel);
  return stored;
}

void Reindex(Utility& utility) {
  Console& console = utility.console;
  console.Write({"Please wait...."});
  // On the terminal before the quote file is opened, which on a slow or
  // remote disk can take its time.
  console.Present();

  using Clock = std::chrono::steady_clock;
  Clock::time_point shown{};
  Channels& channels = utility.channels;
  bool opened = false;
  try {
    opened = OpenForReindex(channels, utility.record);
  } catch (const Fault& fault) {
    // A path the setup screen took for a file that is not there yet: the
    // sysop mends it there, so the utility goes on.
    if (!NamesNoQuoteFile(fault) || !channels.IsOpen(kConfigChannel)) throw;
    channels.Close(kConfigChannel);
    const Text line = FaultLine(fault);
    const char* const lines[] = {line.c_str(), "Choose option 2 to give the quote file's path."};
    Notice(console, lines);
    return;
  }
  if (!opened) {
    const char* const lines[] = {kNoRecordNotice, "Choose option 2 first, to set up the quote file."};
    Notice(console, lines);
    return;
  }
  const long count = CountQuoteBlocks(channels, kReindexQuoteChannel, [&](long soFar) {
    if (soFar != 0 && soFar % kBlocksPerClockLook != 0) return;
    const Clock::time_point now = Clock::now();
    if (soFar != 0 && now - shown < kProgressInterval) return;
    WriteProgress(console, soFar);
    console.Present();
    shown = now;
  });
  StoreQuoteCount(channels, utility.record, count);
  // The screen ends as if every block's line had been written: the last one
  // shows the count before its final increment.
  WriteProgress(console, count - 1);
  if (count > StoredQuoteCount(count)) Notice(console, kTooManyQuotesNotice);
}

}  // namespace pithy
