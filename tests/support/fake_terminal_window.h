// A terminal window for unit tests: its size is set by the test, and each
// wait for a change takes the next size of a script.
#pragma once

#include <deque>
#include <optional>
#include <utility>

#include "platform/terminal.h"

namespace platform {

class FakeTerminalWindow final : public TerminalWindow {
 public:
  std::optional<Size> CurrentSize() override { return size; }
  bool TakeResized() override { return std::exchange(resized, false); }
  // With no size left in the script, the terminal has hung up.
  bool WaitForResize() override {
    ++waits;
    if (changes.empty()) return false;
    Resize(changes.front());
    changes.pop_front();
    return true;
  }
  void Resize(Size to) {
    size = to;
    resized = true;
  }

  std::optional<Size> size = Size{25, 80};
  bool resized = false;
  std::deque<Size> changes;
  int waits = 0;
};

}  // namespace platform
