// Reindexing a large quote file: the count should go at the speed of a plain
// line count (wc -l) over the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "common/line_reader.h"
#include "common/quote_count.h"
#include "platform/file_system.h"

namespace {

// About 64 MB of three-line quotes.
std::string MakeQuoteFile() {
  char name[] = "/tmp/pithy_quotesXXXXXX";
  const int fd = mkstemp(name);
  std::string block;
  for (int i = 0; i < 20000; ++i) {
    block +=
        "The quote of the day, its first line, of a usual length.\r\n"
        "Its second line.\r\n"
        "  -- Its author\r\n\r\n";
  }
  for (int i = 0; i < 36; ++i) {
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
  }
  close(fd);
  return name;
}

void BM_CountQuoteBlocks(benchmark::State& state) {
  const std::string path = MakeQuoteFile();
  long blocks = 0;
  long shown = 0;
  std::uint64_t size = 0;
  for (auto _ : state) {
    auto file = platform::PosixFileSystem().Open(path, platform::Access::kInput);
    size = file->Size();
    pithy::LineReader reader(*file);
    blocks = pithy::CountQuoteBlocks(reader, [&shown](long soFar) { shown = soFar; });
    benchmark::DoNotOptimize(shown);
  }
  unlink(path.c_str());
  state.counters["blocks"] = static_cast<double>(blocks);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CountQuoteBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
