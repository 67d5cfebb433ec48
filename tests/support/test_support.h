// Helpers that the unit and end-to-end tests share.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/fault.h"

namespace pithy::test {

// The code of the fault the action ends with; 0 when it ends without one.
int FaultOf(auto&& action) {
  try {
    action();
  } catch (const Fault& fault) {
    return fault.code();
  }
  return 0;
}

// The 159 bytes of the record the setup screen creates, written out by hand
// so that no test builds its expectation with the code it checks.
std::string DefaultRecordBytes();

// Readable values that a test wants in a pattern record in place of the
// pattern's bytes.
struct PatternValues {
  std::optional<char> quoteMode = std::nullopt;
  std::optional<std::string> switches = std::nullopt;  // IncludeDate, IncludeCalendar, IncludeDayInfo
};

// A record in which every byte differs from its neighbours (byte i is
// i * 7 + 3), so that a writer that touches a byte it should not is caught,
// with the quote path written in, blank-padded to its 40 bytes.
std::string PatternRecord(const std::string& quotePath, const PatternValues& values = {});

// The record with QuoteCount holding the count, low byte first.
std::string WithQuoteCount(std::string record, long count);

// A directory of its own under /tmp, removed with everything in it when the
// object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Whole files, byte for byte; reading a missing file gives the empty text.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// How far the process has read the file through each descriptor it holds
// open on it; none when it holds none.
std::vector<long long> ReadPositions(int pid, const std::string& path);

// 64 MB of four-line quotes: a scan through it lasts long enough for another
// program to cut the file short under it.
struct LargeQuoteFile {
  std::string bytes;
  std::size_t quotes = 0;
};
LargeQuoteFile MakeLargeQuoteFile();

// Cuts the file short, as another program would, while the process scans
// it: once the process has read past an eighth of the file, at a random
// point from where it has read to, up to 2 MB on, and never past its last
// byte (the reading may have passed that point by then, and meets the cut
// behind it). ended() is asked before each look at the process (a harness
// takes in its output there); when the process ended first, nothing is cut
// and the answer is false.
bool CutDuringScan(int pid, const std::string& path, std::mt19937& random,
                   const std::function<bool()>& ended);

// libfaketime names a shared-memory segment and a semaphore in /dev/shm
// after each process it starts in, and cannot remove them when that process
// is killed or ends without running its exit handlers (a shell does). A
// later process that gets the same number then fails to start, with
// "shm_open failed: File exists". Removes those of processes that no longer
// run; a running process's pair is never touched.
void RemoveStaleFaketimeFiles();

}  // namespace pithy::test
