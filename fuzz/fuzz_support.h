// What the harnesses share: the check that turns a broken property into a
// crash libFuzzer records, a reader of the harness input, a file read in
// chunks, and plain
// byte-at-a-time readings of the text-file rules to compare the real code with.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace pithy::fuzz {

// A property that does not hold is a finding: libFuzzer saves the input that
// broke it. The message names the property for whoever replays the input.
[[noreturn]] inline void Broken(const char* property, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, property);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::pithy::fuzz::Broken(#condition, __FILE__, __LINE__))

// The harness input taken from the front: a few bytes of settings, then the
// data. Past the end every setting reads as 0, so any input is a valid one.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte;
  }
  // The next byte as a two's-complement number, -128 to 127.
  int SignedByte() {
    const int byte = Byte();
    return byte < 128 ? byte : byte - 256;
  }
  std::string Take(std::size_t count) {
    std::string taken(bytes_.substr(0, count));
    bytes_.remove_prefix(taken.size());
    return taken;
  }
  std::string Rest() { return Take(bytes_.size()); }
  // The rest as a file, inflated (Inflate) when a setting asks for it.
  std::string File(bool inflated, std::size_t maxFile);
  bool Empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// A file whose reads give a few bytes at a time: the sizes given, one after
// another and round again; with no sizes, each read gives what it asks for.
class ChunkedFile final : public platform::File {
 public:
  ChunkedFile(std::string bytes, std::vector<std::size_t> sizes)
      : bytes_(std::move(bytes)), sizes_(std::move(sizes)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = ReadAt(buffer, size, at_);
    at_ += n;
    return n;
  }
  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t chunk = sizes_.empty() ? size : sizes_[reads_++ % sizes_.size()];
    const std::size_t n = std::min({size, chunk, bytes_.size() - static_cast<std::size_t>(offset)});
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }
  void Write(const char*, std::size_t) override { std::abort(); }
  void WriteAt(const char*, std::size_t, std::uint64_t) override { std::abort(); }
  std::uint64_t Size() override { return bytes_.size(); }
  int Handle() const override { return -1; }
  bool SameFileAs(const std::string&) const override { return false; }

 private:
  std::string bytes_;
  std::vector<std::size_t> sizes_;
  std::size_t at_ = 0;
  std::size_t reads_ = 0;
};

// The data of a text file: its bytes up to the first byte 26.
inline std::string_view DataOf(std::string_view file) { return file.substr(0, file.find('\x1a')); }

// A text file whose first 64 KB of data hold an LF and no CR is a Linux
// file: LF ends its lines. Every other file is a DOS file.
inline bool IsLinuxFile(std::string_view file) {
  constexpr std::size_t kDecidedOn = 64 * 1024;
  const std::string_view decidedOn = DataOf(file.substr(0, kDecidedOn));
  return decidedOn.find('\r') == std::string_view::npos && decidedOn.find('\n') != std::string_view::npos;
}

// The lines of a text file by the rules, one byte at a time. In a DOS file a
// line ends at CR, one LF directly after the CR goes with it, and a lone LF
// is a byte of the line; in a Linux file a line ends at LF and a CR is a byte
// of the line. The end of the data ends the last line.
inline std::vector<std::string> NaiveLines(std::string_view file) {
  const std::string_view data = DataOf(file);
  const bool linuxFile = IsLinuxFile(file);
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun and not ended
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == (linuxFile ? '\n' : '\r')) {
      lines.push_back(line);
      line.clear();
      open = false;
      if (!linuxFile && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      line += data[i];
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// The bytes of a DOS file with every CR that has no LF after it given one:
// what rewriting each line of them with CR LF gives, short of a line end
// after a last line that had none.
inline std::string Widen(std::string_view bytes) {
  std::string widened;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    widened += bytes[i];
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) widened += '\n';
  }
  return widened;
}

// Files long enough for the text limit and for the line reader's buffer
// edges, from small inputs: a byte 255 and the two bytes after it stand for a
// run of that many letters (up to 32767), so that a line can be made to end
// on any byte around a limit. At most maxFile bytes: a long file is a slow
// one, and the fuzzer's time goes to it.
inline std::string Inflate(std::string_view bytes, std::size_t maxFile) {
  std::string file;
  for (std::size_t i = 0; i < bytes.size() && file.size() < maxFile; ++i) {
    if (static_cast<unsigned char>(bytes[i]) != 255) {
      file += bytes[i];
      continue;
    }
    std::size_t run = 0;
    for (int k = 0; k < 2; ++k) {
      run = run << 8 | (++i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0);
    }
    file.append(std::min(run & 0x7FFF, maxFile - file.size()), 'q');
  }
  return file;
}

inline std::string Input::File(bool inflated, std::size_t maxFile) {
  return inflated ? Inflate(Rest(), maxFile) : Rest();
}

}  // namespace pithy::fuzz
