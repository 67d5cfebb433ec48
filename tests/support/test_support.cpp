#include "tests/support/test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pithy::test {

std::string DefaultRecordBytes() {
  std::string bytes("\xAD\xDE\x00\xF0", 4);                  // Signature
  bytes += "C:\\RBBS\\PITHYDAY.QUO" + std::string(20, ' ');  // QuotePath
  bytes += std::string(2, '\0');                             // QuoteCount
  bytes += "S";                                              // QuoteMode
  bytes += std::string(37 + 4 + 64, '\0');                   // reserved
  bytes += std::string(4, '\0');                             // LastQuote
  bytes += "YYY";                                            // the three switches
  return bytes;
}

ScratchDirectory::ScratchDirectory() {
  char pattern[] = "/tmp/pithytestXXXXXX";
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

long long MappedOffset(int pid, const std::string& path) {
  std::error_code error;
  const std::string file = std::filesystem::canonical(path, error).string();
  if (error) return -1;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  long long furthest = -1;
  for (std::string line; std::getline(maps, line);) {
    // start-end perms offset device inode path
    if (line.size() <= file.size() || line.compare(line.size() - file.size(), file.size(), file) != 0)
      continue;
    std::istringstream fields(line);
    std::string range, perms, offset;
    fields >> range >> perms >> offset;
    furthest = std::max(furthest, std::stoll(offset, nullptr, 16));
  }
  return furthest;
}

}  // namespace pithy::test
