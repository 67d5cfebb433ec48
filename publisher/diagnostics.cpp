#include "publisher/diagnostics.h"

#include <cstdio>

#include "platform/terminal.h"

namespace pithy {

namespace {

class StandardErrorLines final : public Diagnostics {
 public:
  void Line(const Text& text) override {
    // Names in the line have their control bytes shown as "?" already; a
    // reader of UTF-8 takes the C1 range for controls as well.
    Text line = utf8Reader_ ? ShownName(text, true) : text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }

 private:
  bool utf8Reader_ = platform::TerminalIsUtf8();
};

}  // namespace

Diagnostics& StandardError() {
  static StandardErrorLines lines;
  return lines;
}

}  // namespace pithy
