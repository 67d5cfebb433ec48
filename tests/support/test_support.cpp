#include "tests/support/test_support.h"

#include <stdlib.h>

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

}  // namespace pithy::test
