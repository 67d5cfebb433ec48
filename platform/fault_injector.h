// Making the POSIX file system's calls fail on purpose, so that tests can
// reach every failure of a run on a real disk.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform {

// The calls that can be made to fail. kOpen covers every open of a file,
// the making of a temporary included; kWrite sequential and record writes.
enum class FileCall { kOpen, kWrite, kFsync, kRename, kFchown };

class FaultInjector {
 public:
  virtual ~FaultInjector() = default;
  // Asked before each call on the named file: 0 lets the call go ahead; an
  // errno value makes it fail with that error without being made.
  virtual int Before(FileCall call, const std::string& name) = 0;
};

// A POSIX file system whose file calls ask the injector first. The program
// itself only ever uses PosixFileSystem().
std::unique_ptr<FileSystem> PosixFileSystemWith(FaultInjector& injector);

// A POSIX file system whose writes to FIFOs and devices give up after the
// limit given in place of kStallLimit.
std::unique_ptr<FileSystem> PosixFileSystemWithStallLimit(std::chrono::milliseconds limit);

}  // namespace platform
