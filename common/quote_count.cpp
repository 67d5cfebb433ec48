#include "common/quote_count.h"

#include <cstdint>

namespace pithy {

namespace {

// Counts in batches of blocks, so the scan runs on through the buffer; the
// progress sink still hears of every block.
template <typename Reader>
long CountBlocks(Reader& reader, const std::function<void(long)>& progress) {
  constexpr std::int64_t kBatch = 4096;
  long counter = 0;
  for (;;) {
    const LineReader::Blocks blocks = reader.SkipBlocks(kBatch, SIZE_MAX);
    for (std::int64_t i = 0; i < blocks.closed; ++i) progress(counter++);
    if (blocks.closed == kBatch) continue;
    // The data has ended: lines after the last empty line are one more block,
    // and a file without any closed block is one block, however empty.
    if (blocks.trailing || counter == 0) progress(counter++);
    return counter;
  }
}

struct ChannelReader {
  Channels& channels;
  int channel;
  bool AtEnd() { return channels.AtEnd(channel); }
  LineReader::Blocks SkipBlocks(std::int64_t count, std::size_t limit) {
    return channels.SkipBlocks(channel, count, limit);
  }
};

}  // namespace

long CountQuoteBlocks(LineReader& reader, const std::function<void(long)>& progress) {
  return CountBlocks(reader, progress);
}

long CountQuoteBlocks(Channels& channels, int channel, const std::function<void(long)>& progress) {
  ChannelReader reader{channels, channel};
  return CountBlocks(reader, progress);
}

}  // namespace pithy
