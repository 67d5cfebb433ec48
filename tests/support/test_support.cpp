/*
 * Builds the record bytes and large quote files that tests compare against, gives each test a
 * temporary directory, and watches and interferes with a running program through /proc, truncate
 * and /dev/shm. CutDuringScan polls ReadPositions until the program is well into the file before
 * it cuts the file.
 */
#include "tests/support/test_support.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pithy::test {

std::string DefaultRecordBytes() {
  // Fields follow one another: QuotePath at offset 4 for 40 bytes, QuoteCount at 44, QuoteMode at
  // 46, LastQuote at 152, the switches at 156, 159 bytes in all.
  std::string bytes("\xAD\xDE\x00\xF0", 4);                  // Signature
  bytes += "C:\\RBBS\\PITHYDAY.QUO" + std::string(20, ' ');  // QuotePath
  bytes += std::string(2, '\0');                             // QuoteCount
  bytes += "S";                                              // QuoteMode
  bytes += std::string(37 + 4 + 64, '\0');                   // reserved
  bytes += std::string(4, '\0');                             // LastQuote
  bytes += "YYY";                                            // the three switches
  return bytes;
}

std::string PatternRecord(const std::string& quotePath, const PatternValues& values) {
  std::string bytes(159, '\0');
  // Byte 0 holds 3 and byte 1 holds 10; the cast keeps the low 8 bits, so byte 37 holds 262 - 256
  // = 6.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  std::string path = quotePath;
  path.resize(40, ' ');
  bytes.replace(4, 40, path);
  if (values.quoteMode) bytes[46] = *values.quoteMode;
  if (values.switches) bytes.replace(156, 3, *values.switches);
  return bytes;
}

std::string WithQuoteCount(std::string record, long count) {
  // Two bytes, low first: a count of 300 is stored as 44 then 1; higher bits are dropped.
  record[44] = static_cast<char>(count & 0xFF);
  record[45] = static_cast<char>((count >> 8) & 0xFF);
  return record;
}

ScratchDirectory::ScratchDirectory() {
  char pattern[] = "/tmp/pithytestXXXXXX";
  // mkdtemp replaces the XXXXXX in pattern in place, so afterwards pattern holds the created
  // directory's name.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
}

std::string ScratchDirectory::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool ScratchDirectory::Exists(const std::string& name) const {
  std::error_code ignored;
  return std::filesystem::exists(Path(name), ignored);
}

void RemoveStaleFaketimeFiles() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    const std::string name = entry.path().filename().string();
    std::string id;
    for (const std::string prefix : {"faketime_shm_", "sem.faketime_sem_"}) {
      if (name.compare(0, prefix.size(), prefix) == 0) id = name.substr(prefix.size());
    }
    // At most nine digits keeps std::stoi within int, and only all-digit suffixes are taken as
    // process numbers.
    if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) continue;
    // Gone for good only when no process has the number: a process started
    // with it since could not have started under libfaketime.
    if (kill(std::stoi(id), 0) == 0 || errno != ESRCH) continue;
    std::filesystem::remove(entry.path(), error);
  }
}

std::vector<long long> ReadPositions(int pid, const std::string& path) {
  std::vector<long long> positions;
  std::error_code error;
  // canonical resolves links so that the path compares equal to the targets /proc reports for the
  // descriptors; a missing file gives no positions.
  const std::filesystem::path file = std::filesystem::canonical(path, error);
  if (error) return positions;
  const std::string proc = "/proc/" + std::to_string(pid);
  for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd", error)) {
    if (std::filesystem::read_symlink(entry.path(), error) != file || error) continue;
    // "pos:\t12345" is the first line of the descriptor's information.
    std::ifstream info(proc + "/fdinfo/" + entry.path().filename().string());
    std::string field;
    long long position = 0;
    if (info >> field >> position && field == "pos:") positions.push_back(position);
  }
  return positions;
}

LargeQuoteFile MakeLargeQuoteFile() {
  const std::string quote =
      "A quote of the day, its first line.\r\nIts second line.\r\n  -- Its author\r\n\r\n";
  LargeQuoteFile file;
  // The quote is 74 bytes, so 64 MB holds 906876 of them, 67108824 bytes, 40 short of 64 MB.
  file.quotes = (std::size_t{64} << 20) / quote.size();
  file.bytes.reserve(file.quotes * quote.size());
  for (std::size_t i = 0; i < file.quotes; ++i) file.bytes += quote;
  return file;
}

bool CutDuringScan(int pid, const std::string& path, std::mt19937& random,
                   const std::function<bool()>& ended) {
  const auto size = static_cast<long long>(std::filesystem::file_size(path));
  long long position = 0;
  do {
    if (ended()) return false;
    const std::vector<long long> positions = ReadPositions(pid, path);
    // When no descriptor is open on the file for a moment, the last seen position stands.
    if (!positions.empty()) position = *std::max_element(positions.begin(), positions.end());
  } while (position < size / 8);
  const long long cut =
      std::min(position + static_cast<long long>(random() % (std::size_t{1} << 21)), size - 1);
  if (truncate(path.c_str(), cut) != 0) throw std::runtime_error("truncate " + path);
  return true;
}

}  // namespace pithy::test
