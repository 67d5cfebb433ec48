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

}  // namespace pithy
