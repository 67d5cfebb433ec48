// Counting the quotes of a quote file for random mode: the blocks of lines
// that empty lines separate.
#pragma once

#include <cstdint>

#include "common/channels.h"
#include "common/line_reader.h"

namespace pithy {

namespace quote_count_detail {

struct ChannelReader {
  Channels& channels;
  int channel;
  LineReader::Blocks SkipBlocks(std::int64_t count, std::size_t limit) {
    return channels.SkipBlocks(channel, count, limit);
  }
};

// Counts in batches of blocks, so the scan runs on through the buffer; the
// progress sink still hears of every block.
template <typename Reader, typename Progress>
long CountBlocks(Reader& reader, Progress&& progress) {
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

}  // namespace quote_count_detail

// Counts the blocks from the reader's position to the end of its data. A
// block ends at an empty line or at the end of the data, and the last block
// counts even when no line of it is left: an empty file is one block, two
// empty lines in a row make an empty block. Before each block the progress
// sink, a callable taking a long, is told the count so far (0, 1, 2 ...); it
// is called once per block, inline, so a slow sink slows the count.
template <typename Progress>
long CountQuoteBlocks(LineReader& reader, Progress&& progress) {
  return quote_count_detail::CountBlocks(reader, progress);
}

// What reindexing stores in QuoteCount for a count: a count past what the
// field holds is stored as the most it holds, not cut to its low 16 bits. A
// wrapped count would name quotes that do not exist, or none at all; random
// mode then draws from the first 32767.
inline std::int16_t StoredQuoteCount(long count) {
  constexpr long kMaxQuoteCount = 32767;
  return static_cast<std::int16_t>(count > kMaxQuoteCount ? kMaxQuoteCount : count);
}

// The same over an input channel (kBadFileMode on any other).
template <typename Progress>
long CountQuoteBlocks(Channels& channels, int channel, Progress&& progress) {
  quote_count_detail::ChannelReader reader{channels, channel};
  return quote_count_detail::CountBlocks(reader, progress);
}

}  // namespace pithy
