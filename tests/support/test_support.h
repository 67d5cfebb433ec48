// Helpers that the unit and end-to-end tests share.
#pragma once

#include <string>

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

// The furthest offset in the file at which the process has a part of it
// mapped, or -1 when it has none: how far a scan through mapped windows has
// come.
long long MappedOffset(int pid, const std::string& path);

}  // namespace pithy::test
