// The scan of SkipBlocks built for processors with AVX2; this file alone is
// compiled with it, and only called when the processor has it.
#include "common/line_reader_scan.h"

namespace pithy {

void ScanAvx2(LineReader::BlockScan& scan, LineReader& reader) {
#if defined(__AVX2__)
  scan.Scan<Avx2Finder>(reader);
#else
  scan.Scan<PortableFinder>(reader);
#endif
}

}  // namespace pithy
