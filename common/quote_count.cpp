#include "common/quote_count.h"

namespace pithy {

long CountQuoteBlocks(LineReader& reader, const std::function<void(long)>& progress) {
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

}  // namespace pithy
