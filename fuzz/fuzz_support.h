// What the harnesses share: the check that turns a broken property into a
// crash libFuzzer records, a reader of the harness input, and plain
// byte-at-a-time readings of the text-file rules to compare the real code with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
  std::string Take(std::size_t count) {
    const std::string taken(bytes_.substr(0, count));
    bytes_.remove_prefix(taken.size());
    return taken;
  }
  std::string Rest() { return Take(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// The data of a text file: its bytes up to the first byte 26.
inline std::string_view DataOf(std::string_view file) { return file.substr(0, file.find('\x1a')); }

// The lines of a text file by the rules, one byte at a time: a line ends at
// CR, and one LF directly after the CR goes with it; a lone LF is a byte of
// the line; the end of the data ends the last line.
inline std::vector<std::string> NaiveLines(std::string_view file) {
  const std::string_view data = DataOf(file);
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun and not ended
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      line += data[i];
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// The bytes with every CR that has no LF after it given one: what rewriting
// each line of them with CR LF gives, short of a line end after a last line
// that had none.
inline std::string Widen(std::string_view bytes) {
  std::string widened;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    widened += bytes[i];
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) widened += '\n';
  }
  return widened;
}

}  // namespace pithy::fuzz
