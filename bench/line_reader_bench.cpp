// The quote search's kernel: skipping blocks of lines through the reader,
// over a quote file on the real disk and over the same bytes from a pipe,
// with each build of the scan, against a plain count of line ends with
// memchr over the same bytes in memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/line_reader.h"
#include "platform/file_system.h"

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

// Writes all the bytes to the descriptor; false when it fails first.
bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A directory of the benchmark's own in the system's temporary directory:
// the quote file, written once, and a FIFO beside it. It goes, with
// everything in it, when the program ends.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pithy_line_readerXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp: " + pattern);
    dir_ = pattern;
    const int fd = open(File().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && WriteAll(fd, Bytes());
    if (fd >= 0) close(fd);
    if (!written || mkfifo(Pipe().c_str(), 0600) != 0) {
      Remove();
      throw std::runtime_error("cannot make the quote file and pipe in " + dir_);
    }
  }
  ~Scratch() { Remove(); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string File() const { return dir_ + "/QUOTES.TXT"; }
  std::string Pipe() const { return dir_ + "/QUOTES.PIP"; }

 private:
  void Remove() const {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string dir_;
};

const Scratch& Disk() {
  static const Scratch scratch;
  return scratch;
}

// Another program writing the quote file into the pipe, and closing it at
// the end: the reader then sees the end of the file.
void FeedPipe(const std::string& pipe) {
  const int fd = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  WriteAll(fd, Bytes());
  close(fd);
}

void BM_SkipBlocks(benchmark::State& state) {
  const Scratch& disk = Disk();
  platform::FileSystem& fs = platform::PosixFileSystem();
  const auto scanner = state.range(0) != 0 ? pithy::BlockScanner::kFastest : pithy::BlockScanner::kPortable;
  const bool fromFile = state.range(1) != 0;
  for (auto _ : state) {
    std::thread writer;
    if (!fromFile) writer = std::thread(FeedPipe, disk.Pipe());
    {
      auto file = fs.Open(fromFile ? disk.File() : disk.Pipe(), platform::Access::kInput);
      pithy::LineReader reader(*file, scanner);
      benchmark::DoNotOptimize(reader.SkipBlocks(INT64_MAX, pithy::kMaxText));
    }
    if (writer.joinable()) writer.join();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Bytes().size()));
}
BENCHMARK(BM_SkipBlocks)
    ->ArgNames({"avx2", "file"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

int main(int argc, char** argv) {
  // A reader that stops before the end must not end the program through the
  // pipe's writer.
  signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The scratch directory goes with the program's static objects.
  return 0;
}
