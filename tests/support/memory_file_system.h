// The in-memory disk of the unit tests.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
  // Answers every ask with lockState, and notes the name and the wait.
  ExclusiveLock LockExclusive(const std::string& name, std::chrono::milliseconds wait) override;
  ExclusiveLock::State lockState = ExclusiveLock::State::kTaken;
  std::vector<std::pair<std::string, std::chrono::milliseconds>> lockAsks;
  std::map<std::string, std::string> files;
  std::string console;
  std::string consoleInput;
};

}  // namespace platform
