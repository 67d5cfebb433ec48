#include "setup/reindex.h"

#include <chrono>
#include <cstdint>

#include "common/quote_count.h"

namespace pithy {

namespace {

constexpr int kQuoteChannel = 2;

// A sysop reads no faster than this; sending every block's number to the
// terminal would make a big quote file count at the speed of the terminal.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
// The clock is looked at only every so many blocks, so that the progress
// costs next to nothing beside the skipping of lines.
constexpr long kBlocksPerClockLook = 16;

void WriteProgress(Console& console, long counter) {
  console.MoveCursor(24, 1);
  console.Write({counter, " quotes so far"}, kContinue);
}

}  // namespace

void Reindex(Utility& utility) {
  Console& console = utility.console;
  Channels& channels = utility.channels;
  console.Write({"Please wait...."});
  // On the terminal before the quote file is opened, which on a slow or
  // remote disk can take its time.
  console.Present();

  // The path is the one in the file: edits that were not saved do not count.
  OpenConfig(channels, kConfigChannel);
  ReadConfig(channels, kConfigChannel, utility.record);
  channels.Open(kQuoteChannel, utility.record.QuotePath(), kModeInput);

  using Clock = std::chrono::steady_clock;
  Clock::time_point shown{};
  const long count = CountQuoteBlocks(channels, kQuoteChannel, [&](long soFar) {
    if (soFar != 0 && soFar % kBlocksPerClockLook != 0) return;
    const Clock::time_point now = Clock::now();
    if (soFar != 0 && now - shown < kProgressInterval) return;
    WriteProgress(console, soFar);
    console.Present();
    shown = now;
  });
  // The screen ends as if every block's line had been written: the last one
  // shows the count before its final increment.
  WriteProgress(console, count - 1);

  // QuoteCount holds the low 16 bits; larger files wrap.
  utility.record.SetQuoteCount(static_cast<std::int16_t>(static_cast<std::uint16_t>(count)));
  WriteConfig(channels, kConfigChannel, utility.record);
  channels.Close(kQuoteChannel);
  channels.Close(kConfigChannel);
}

}  // namespace pithy
