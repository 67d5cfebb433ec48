#include "common/quote_count.h"

namespace pithy {

namespace {

template <typename Reader>
long CountBlocks(Reader& reader, const std::function<void(long)>& progress) {
  long counter = 0;
  for (;;) {
    progress(counter);
    ++counter;
    // Lines are skipped, not built: the file is only counted, and a quote
    // file of millions of lines must go at the speed of the disk.
    while (!reader.AtEnd()) {
      if (reader.SkipLine() == 0) break;
    }
    if (reader.AtEnd()) return counter;
  }
}

struct ChannelReader {
  Channels& channels;
  int channel;
  bool AtEnd() { return channels.AtEnd(channel); }
  std::size_t SkipLine() { return channels.SkipLine(channel); }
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
