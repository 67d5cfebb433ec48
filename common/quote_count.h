// Counting the quotes of a quote file for random mode: the blocks of lines
// that empty lines separate.
#pragma once

#include <functional>

#include "common/channels.h"
#include "common/line_reader.h"

namespace pithy {

// Counts the blocks from the reader's position to the end of its data. A
// block ends at an empty line or at the end of the data, and the last block
// counts even when no line of it is left: an empty file is one block, two
// empty lines in a row make an empty block. Before each block the progress
// sink is told the count so far (0, 1, 2 ...); it is called once per block,
// so a slow sink slows the count.
long CountQuoteBlocks(LineReader& reader, const std::function<void(long)>& progress);
// The same over an input channel (fault 54 on any other).
long CountQuoteBlocks(Channels& channels, int channel, const std::function<void(long)>& progress);

}  // namespace pithy
