// The quote search's kernel: skipping blocks of lines through the reader,
// in place and through copies, against a plain count of line ends with memchr
// over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "common/line_reader.h"
#include "platform/file_system.h"
#include "tests/support/memory_file_system.h"

namespace {

std::string QuoteFile() {
  std::string bytes;
  while (bytes.size() < (64u << 20)) {
    bytes +=
        "A quote of the day, its first line, about as long as most are.\r\n"
        "Its second line, a little shorter.\r\n  -- Its author\r\n\r\n";
  }
  return bytes;
}

const std::string& Bytes() {
  static const std::string bytes = QuoteFile();
  return bytes;
}

void BM_SkipBlocks(benchmark::State& state) {
  platform::MemoryFileSystem fs;
  fs.files["q"] = Bytes();
  // Read in place, as from a mapped file, or copied, as from a pipe.
  fs.viewable = state.range(1) != 0;
  pithy::LineReader::AllowAvx2(state.range(0) != 0);
  for (auto _ : state) {
    auto file = fs.Open("q", platform::Access::kInput);
    pithy::LineReader reader(*file);
    benchmark::DoNotOptimize(reader.SkipBlocks(INT64_MAX, pithy::kMaxText));
  }
  pithy::LineReader::AllowAvx2(true);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Bytes().size()));
}
BENCHMARK(BM_SkipBlocks)
    ->ArgNames({"avx2", "in_place"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// What wc -l does: one memchr per line end.
void BM_MemchrLineCount(benchmark::State& state) {
  const std::string& bytes = Bytes();
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const char* p = bytes.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', bytes.data() + bytes.size() - p))) != nullptr;
         ++p) {
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemchrLineCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
