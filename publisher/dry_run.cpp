/*
 * Keeps a dry run's writes in memory. DryRunFileSystem maps each name it has written, or read as a
 * record, to a shared byte string, and hands out HeldFile objects over that string. An input open
 * reads a held name from memory and any other name from the disk. An output open starts a new
 * empty string, a record open copies the disk's bytes once, and a replace open checks the disk as
 * a real run would, then writes into a pending string that Commit moves into the shared one.
 * ShownOnTerminal turns a destination's bytes into what a UTF-8 terminal should display.
 */
#include "publisher/dry_run.h"

#include <algorithm>
#include <cstring>

#include "common/text_conventions.h"
#include "console/cp437.h"
#include "platform/fault.h"

namespace pithy {

namespace {

// A file the dry run holds in memory. Bytes written to a replacement stay
// apart until it is complete, as a temporary beside the file would.
class HeldFile final : public platform::File {
 public:
  // The bytes are shared with the file system's map, so a commit here is seen by later opens of
  // the same name.
  HeldFile(std::string name, std::shared_ptr<std::string> bytes, bool replacement)
      : name_(std::move(name)), bytes_(std::move(bytes)), replacement_(replacement) {}

  // Read and Write move one shared position; ReadAt and WriteAt leave it alone.
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = ReadAt(buffer, size, position_);
    position_ += got;
    return got;
  }
  void Write(const char* data, std::size_t size) override {
    WriteAt(data, size, position_);
    position_ += size;
  }
  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    const std::string& bytes = Bytes();
    // An offset at or past the end reads nothing: with 6 bytes held, offset 6 gives 0.
    if (offset >= bytes.size()) return 0;
    const auto start = static_cast<std::size_t>(offset);
    const std::size_t got = std::min(size, bytes.size() - start);
    std::memcpy(buffer, bytes.data() + start, got);
    return got;
  }
  void WriteAt(const char* data, std::size_t size, std::uint64_t offset) override {
    std::string& bytes = Bytes();
    // What a dry run keeps is held in memory, which is full where memory
    // ends (on a 32-bit system, at 4 GB at most).
    if (offset > bytes.max_size() - size) throw Fault(kDiskFull);
    const auto start = static_cast<std::size_t>(offset);
    // Writing past the end grows the string with zero bytes: with 3 bytes held, 2 written at
    // offset 5 give 7 bytes, bytes 3 and 4 zero.
    if (bytes.size() < start + size) bytes.resize(start + size);
    std::memcpy(bytes.data() + start, data, size);
  }
  std::uint64_t Size() override { return Bytes().size(); }
  int Handle() const override { return -1; }
  void Commit() override {
    // After Commit or Abandon, replacement_ is false, so a second call does nothing and further
    // writes go to the shared string.
    if (replacement_) *bytes_ = std::move(pending_);
    replacement_ = false;
  }
  void Abandon() override {
    pending_.clear();
    replacement_ = false;
  }
  bool SameFileAs(const std::string& name) const override { return name == name_; }

 private:
  // A replacement reads and writes its pending string until it is committed.
  std::string& Bytes() { return replacement_ ? pending_ : *bytes_; }

  std::string name_;
  std::shared_ptr<std::string> bytes_;
  bool replacement_;
  std::string pending_;
  std::uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<platform::File> DryRunFileSystem::Open(const std::string& name, platform::Access access,
                                                       platform::Sharing sharing, platform::Accepts accepts) {
  using platform::Access;
  // Looked up once, before the access mode is chosen, and reused by the cases below.
  auto held = held_.find(name);
  switch (access) {
    case Access::kInput:
      if (held != held_.end()) return std::make_unique<HeldFile>(name, held->second, false);
      return disk_.Open(name, access, sharing, accepts);
    case Access::kOutput:
      // The console channel: what the run shows, it shows.
      if (platform::IsConsoleName(name)) return disk_.Open(name, access, sharing);
      // A new empty string replaces any held one; a HeldFile opened earlier keeps the old string
      // through its own pointer.
      held_[name] = std::make_shared<std::string>();
      return std::make_unique<HeldFile>(name, held_[name], false);
    case Access::kRecord:
      // Read once, as the run finds it; from then on the run's own writes.
      if (held == held_.end()) {
        // Only the first record open reads the disk; later opens share the string with the run's
        // earlier writes.
        held = held_.emplace(name, std::make_shared<std::string>(ReadFromDisk(name, sharing, accepts))).first;
      }
      return std::make_unique<HeldFile>(name, held->second, false);
    case Access::kReplace:
      disk_.CheckReplaceable(name);
      // A new name is held empty at once, so Written gives "" and KindOf gives kRegular before any
      // commit, even if the replacement is later abandoned.
      if (held == held_.end()) held = held_.emplace(name, std::make_shared<std::string>()).first;
      return std::make_unique<HeldFile>(name, held->second, true);
  }
  // Reached only for an Access value that no case above takes.
  throw Fault(kBadFileMode, name);
}

platform::FileKind DryRunFileSystem::KindOf(const std::string& name, bool followLinks) {
  if (held_.contains(name)) return platform::FileKind::kRegular;
  return disk_.KindOf(name, followLinks);
}

const std::string* DryRunFileSystem::Written(const std::string& name) const {
  const auto held = held_.find(name);
  return held == held_.end() ? nullptr : held->second.get();
}

std::string ShownOnTerminal(std::string_view destination, bool utf8) {
  constexpr char kEscape = 27;
  constexpr int kMostBlanks = 80;
  // Nothing from the first byte 26 on is kept; with no such byte, find gives npos and substr keeps
  // the whole text.
  const std::string_view text = destination.substr(0, destination.find(kEndOfData));
  std::string shown;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == kEscape) {
      if (at + 1 < text.size() && text[at + 1] == '[') {
        // Parameters and intermediates, then one final byte.
        std::size_t end = at + 2;
        while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x3F) ++end;
        // A sequence cut off by the end stops the loop, dropping its bytes: "x\x1B[3" shows "x".
        if (end == text.size()) break;
        const char final = text[end];
        const std::string_view parameters = text.substr(at + 2, end - at - 2);
        if (final == 'm') {
          shown.append(text.substr(at, end + 1 - at));
        } else if (final == 'C') {
          // "5" gives 5 blanks and an empty parameter gives 1; the clamp keeps the count from 1 to
          // 80, so "0" still gives one blank.
          const long count = parameters.empty() ? 1 : static_cast<long>(TextToNumber(parameters));
          shown.append(static_cast<std::size_t>(std::clamp(count, 1L, static_cast<long>(kMostBlanks))), ' ');
        }
        at = end + 1;
      } else {
        // ESC with any byte but '[' skips those two bytes: "\x1B" "7" shows nothing. An ESC as the
        // last byte ends the loop.
        at += 2;  // ESC and the one byte of a short sequence
      }
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    // For a UTF-8 reader every byte passes as it is. Otherwise printable ASCII, CR, LF and tab
    // pass, and any other byte becomes its code page 437 glyph in UTF-8 (0xC9 shows as ╔).
    if (utf8 || c == kCR || c == kLF || c == '\t' || (byte >= 32 && byte < 127)) {
      shown += c;
    } else {
      AppendUtf8(shown, Cp437Glyph(byte));
    }
    ++at;
  }
  return shown;
}

std::string DryRunFileSystem::ReadFromDisk(const std::string& name, platform::Sharing sharing,
                                           platform::Accepts accepts) {
  std::unique_ptr<platform::File> file;
  try {
    file = disk_.Open(name, platform::Access::kInput, sharing, accepts);
  } catch (const Fault& fault) {
    // The real run creates a missing file empty.
    if (fault.code() == kFileNotFound) return {};
    throw;
  }
  std::string bytes;
  char piece[8192];
  while (const std::size_t got = file->Read(piece, sizeof piece)) bytes.append(piece, got);
  return bytes;
}

}  // namespace pithy
