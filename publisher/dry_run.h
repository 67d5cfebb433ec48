// A dry run: everything a run does, with nothing written. Its file system
// reads the disk and keeps what the run writes in memory, by name, so that
// the rest of the run sees what a real run would see: the restarted pass
// reads the LastQuote 0 that the pass before wrote, and a target whose
// source is an earlier target's destination reads that destination's new
// bytes. A destination is checked as the real run would open it (see
// platform::FileSystem::CheckReplaceable) and then held in memory.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace pithy {

class DryRunFileSystem final : public platform::FileSystem {
 public:
  explicit DryRunFileSystem(platform::FileSystem& disk) : disk_(disk) {}

  // The console stays the console; every other file the run writes is held.
  std::unique_ptr<platform::File> Open(const std::string& name, platform::Access access,
                                       platform::Sharing sharing,
                                       platform::Accepts accepts = platform::Accepts::kAnyFile) override;
  platform::FileKind KindOf(const std::string& name, bool followLinks) override;
  std::vector<std::string> ListDirectory(const std::string& name) override {
    return disk_.ListDirectory(name);
  }
  void CheckReplaceable(const std::string& name) override { disk_.CheckReplaceable(name); }
  // Other runs in the board are kept out as a real run keeps them out, so
  // that the dry run sees the files as they are between runs.
  platform::ExclusiveLock LockExclusive(const std::string& name, std::chrono::milliseconds wait) override {
    return disk_.LockExclusive(name, wait);
  }
  std::string CurrentDirectory() override { return disk_.CurrentDirectory(); }
  void RequireTrustedDirectory(const std::string& directory) override {
    disk_.RequireTrustedDirectory(directory);
  }

  // The bytes the run has written under the name (a replaced file once it is
  // complete); nullptr for a name it has not written.
  const std::string* Written(const std::string& name) const;

 private:
  // The file's bytes as the disk has them; none for a missing file.
  std::string ReadFromDisk(const std::string& name, platform::Sharing sharing, platform::Accepts accepts);

  platform::FileSystem& disk_;
  std::map<std::string, std::shared_ptr<std::string>> held_;
};

// A destination as a dry run shows it on a UTF-8 terminal: what a caller's
// terminal would show, inline below the run's console lines. Code page 437
// bytes are their glyphs (those of control bytes too, but for CR, LF and
// tab); a destination for a UTF-8 reader is UTF-8 already. Colour sequences
// (ESC [ ... m) pass as they are, a cursor-forward (ESC [ n C) becomes n
// blanks, as art uses it for spacing, and every other escape sequence is
// left out, so that the screen cannot clear or move on the sysop's terminal.
// Nothing from the first byte 26 on is shown: a SAUCE record is no text.
std::string ShownOnTerminal(std::string_view destination, bool utf8);

}  // namespace pithy
