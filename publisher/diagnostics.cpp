#include "publisher/diagnostics.h"

#include <cstdio>

namespace pithy {

namespace {

class StandardErrorLines final : public Diagnostics {
 public:
  void Line(const Text& text) override {
    Text line = text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
};

}  // namespace

Diagnostics& StandardError() {
  static StandardErrorLines lines;
  return lines;
}

Text ShownName(std::string_view name) {
  Text shown(name);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

}  // namespace pithy
