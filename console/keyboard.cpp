#include "console/keyboard.h"

#include <array>

namespace pithy {

void Keyboard::Take(int timeoutMs) {
  std::array<char, 256> buffer{};
  int wait = timeoutMs;
  bool waitedForRest = false;
  for (;;) {
    const std::size_t n = input_->Read(buffer.data(), buffer.size(), wait);
    if (n > 0) {
      for (std::size_t i = 0; i < n; ++i) decoder_.Feed(static_cast<unsigned char>(buffer[i]));
      wait = 0;
      waitedForRest = false;
      continue;
    }
    if (!decoder_.Pending()) return;
    if (waitedForRest || input_->AtEnd()) {
      decoder_.Flush();
      return;
    }
    // Half a sequence: the rest follows within moments unless it was the
    // Escape key alone.
    waitedForRest = true;
    wait = kEscapeTimeoutMs;
  }
}

Text Keyboard::PollKey() {
  if (!decoder_.HasKey() && input_ != nullptr) Take(0);
  return decoder_.NextKey();
}

Text Keyboard::WaitKey() {
  while (!decoder_.HasKey()) {
    if (input_ == nullptr || input_->AtEnd()) throw Fault(kInputPastEnd, "keyboard");
    Take(-1);
  }
  return decoder_.NextKey();
}

Text Keyboard::WaitKeyOrWake() {
  if (!decoder_.HasKey()) {
    if (input_ == nullptr || input_->AtEnd()) throw Fault(kInputPastEnd, "keyboard");
    Take(-1);
  }
  return decoder_.NextKey();
}

bool Keyboard::Ended() const {
  return input_ == nullptr || (input_->AtEnd() && !decoder_.HasKey() && !decoder_.Pending());
}

}  // namespace pithy
