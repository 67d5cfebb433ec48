/*
 * Reads terminal bytes into a KeyDecoder and hands out whole keys. After half a sequence it waits
 * briefly, so a lone Escape is told apart from a cursor key.
 */
#include "console/keyboard.h"

#include <array>

namespace pithy {

bool Keyboard::Take(int timeoutMs) {
  std::array<char, 256> buffer{};
  int wait = timeoutMs;
  bool waitedForRest = false;
  bool came = false;
  for (;;) {
    const std::size_t n = input_->Read(buffer.data(), buffer.size(), wait);
    if (n > 0) {
      for (std::size_t i = 0; i < n; ++i) decoder_.Feed(static_cast<unsigned char>(buffer[i]));
      // Once bytes have arrived, later reads don't wait, so only what is already buffered is
      // drained.
      wait = 0;
      waitedForRest = false;
      came = true;
      continue;
    }
    if (!decoder_.Pending()) return came;
    // Flushes after one extra short wait, or at the end of input, where no more bytes can finish
    // the sequence.
    if (waitedForRest || input_->AtEnd()) {
      decoder_.Flush();
      return came;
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

// Takes at most once, so it may return the empty key when the read brings no complete key.
TypedKey Keyboard::WaitTypedKeyOrWake() {
  if (!decoder_.HasKey()) {
    if (input_ == nullptr || input_->AtEnd()) throw Fault(kInputPastEnd, "keyboard");
    Take(-1);
  }
  return decoder_.NextTypedKey();
}

bool Keyboard::Await(int timeoutMs) {
  if (input_ == nullptr || input_->AtEnd()) return false;
  return Take(timeoutMs);
}

bool Keyboard::Ended() const {
  // Ended only once input is at its end and the decoder holds neither keys nor half a sequence.
  return input_ == nullptr || (input_->AtEnd() && !decoder_.HasKey() && !decoder_.Pending());
}

}  // namespace pithy
