// The in-memory disk of the unit tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// An in-memory disk for unit tests: names map to contents; "CON" collects
// console output and reads what consoleInput holds.
class MemoryFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& name, Access access, Sharing sharing = Sharing::kShared,
                             Accepts accepts = Accepts::kAnyFile) override;
  // Directories are the names before a "/" in the names of files.
  FileKind KindOf(const std::string& name, bool followLinks = true) override;
  std::vector<std::string> ListDirectory(const std::string& name) override;
  std::map<std::string, std::string> files;
  std::string console;
  std::string consoleInput;
};

}  // namespace platform
