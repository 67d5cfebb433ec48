/*
 * Keeps each file as a string in the files map and hands out MemoryFile objects that work on that
 * string by reference, so writes show at once to the test and to later opens. A kReplace open
 * collects its writes apart and moves them into the map only on Commit. Directories exist only as
 * "/"-separated prefixes of file names, found through the map's sorted order.
 */
#include "tests/support/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/fault.h"

namespace platform {

namespace {

class MemoryFile : public File {
 public:
  MemoryFile(std::string& target, int handle, bool replace)
      : target_(target), handle_(handle), replace_(replace) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = ReadAt(buffer, size, position_);
    position_ += n;
    return n;
  }
  void Write(const char* data, std::size_t size) override { Contents().append(data, size); }
  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    const std::string& bytes = Contents();
    if (offset >= bytes.size()) return 0;
    const std::size_t start = static_cast<std::size_t>(offset);  // below the size: it fits
    const std::size_t n = std::min(size, bytes.size() - start);
    std::memcpy(buffer, bytes.data() + start, n);
    return n;
  }
  void WriteAt(const char* data, std::size_t size, std::uint64_t offset) override {
    std::string& bytes = Contents();
    // A disk in memory is full where memory ends (on a 32-bit system, at
    // 4 GB at most).
    if (offset > bytes.max_size() - size) throw Fault(kDiskFull);
    const std::size_t start = static_cast<std::size_t>(offset);
    // Writing past the end pads with zero bytes: 3 bytes at offset 10 of a 4-byte file leave bytes
    // 4 to 9 as '\0' and a size of 13.
    if (bytes.size() < start + size) bytes.resize(start + size, '\0');
    std::memcpy(bytes.data() + start, data, size);
  }
  std::uint64_t Size() override { return Contents().size(); }
  int Handle() const override { return handle_; }
  // After one Commit, writes go straight to the map's entry.
  void Commit() override {
    if (replace_) target_ = pending_;
    replace_ = false;
  }
  bool SameFileAs(const std::string&) const override { return false; }

 private:
  std::string& Contents() { return replace_ ? pending_ : target_; }

  std::string& target_;
  int handle_;
  bool replace_;
  std::string pending_;
  std::uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& name, Access access, Sharing, Accepts) {
  // Handles are shared by every instance and start at 5, after the console's 0 and 1.
  static int nextHandle = 5;
  if (IsConsoleName(name) && access == Access::kInput)
    return std::make_unique<MemoryFile>(consoleInput, 0, false);
  if (IsConsoleName(name) && (access == Access::kOutput || access == Access::kReplace)) {
    return std::make_unique<MemoryFile>(console, 1, false);
  }
  auto found = files.find(name);
  switch (access) {
    case Access::kInput:
      if (found == files.end()) throw Fault(kFileNotFound, name);
      break;
    case Access::kOutput:
      files[name].clear();
      break;
    case Access::kReplace:
    case Access::kRecord:
      // Creates an empty entry for a new name and keeps an existing one; a kReplace open leaves it
      // as it is until Commit.
      files[name];
      break;
  }
  return std::make_unique<MemoryFile>(files[name], nextHandle++, access == Access::kReplace);
}

FileKind MemoryFileSystem::KindOf(const std::string& name, bool) {
  if (files.contains(name)) return FileKind::kRegular;
  // With a key "a/b", the first key at or after "a/" starts with it, so KindOf("a") gives
  // kDirectory.
  const auto after = files.lower_bound(name + "/");
  if (after != files.end() && after->first.starts_with(name + "/")) return FileKind::kDirectory;
  return FileKind::kMissing;
}

std::vector<std::string> MemoryFileSystem::ListDirectory(const std::string& name) {
  if (KindOf(name) != FileKind::kDirectory) throw Fault(kPathNotFound, name);
  const std::string prefix = name + "/";
  std::vector<std::string> names;
  for (auto it = files.lower_bound(prefix); it != files.end() && it->first.starts_with(prefix); ++it) {
    const std::string rest = it->first.substr(prefix.size());
    const std::string entry = rest.substr(0, rest.find('/'));
    // Keys under one subdirectory are contiguous in the map's order, so checking the last entry
    // collapses "d/x/1" and "d/x/2" to one "x".
    if (names.empty() || names.back() != entry) names.push_back(entry);
  }
  return names;
}

ExclusiveLock MemoryFileSystem::LockExclusive(const std::string& name, std::chrono::milliseconds wait) {
  lockAsks.emplace_back(name, wait);
  if (lockState != ExclusiveLock::State::kTaken) return {lockState, nullptr};
  return {lockState, std::make_unique<FileLock>()};
}

}  // namespace platform
