/*
 * Keyboard feeds the input's raw bytes into the decoder, which turns them into keys, and waits a
 * short while for the rest of an escape sequence before counting a lone ESC as a key. Console
 * keeps a screen model and renders what changed to the terminal output before each key request. At
 * construction it hands the output the renderer's farewell; Finish writes that farewell itself,
 * clears it and drains.
 */
#include "common/screen_keyboard.h"

#include <array>

namespace pithy {

// --- Keyboard ---------------------------------------------------------------------

void Keyboard::Take(int timeoutMs) {
  std::array<char, 256> buffer{};
  int wait = timeoutMs;
  bool waitedForRest = false;
  for (;;) {
    const std::size_t n = input_->Read(buffer.data(), buffer.size(), wait);
    if (n > 0) {
      for (std::size_t i = 0; i < n; ++i) decoder_.Feed(static_cast<unsigned char>(buffer[i]));
      // Once bytes have come, further reads wait 0, taking only what is already there.
      wait = 0;
      waitedForRest = false;
      continue;
    }
    if (!decoder_.Pending()) return;
    // Flush only after the short wait for the rest, or once the input has ended, so a lone ESC
    // becomes the Escape key.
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
    // Checked before Take(-1); an ended input would otherwise loop here forever.
    if (input_ == nullptr || input_->AtEnd()) throw Fault(kInputPastEnd, "keyboard");
    Take(-1);
  }
  return decoder_.NextKey();
}

bool Keyboard::Ended() const {
  // A decoded key or half a sequence still to come means keys have not ended.
  return input_ == nullptr || (input_->AtEnd() && !decoder_.HasKey() && !decoder_.Pending());
}

// --- Console ----------------------------------------------------------------------

Console::Console(platform::TerminalOutput* output, platform::KeyboardInput* input, bool utf8)
    : output_(output), renderer_(utf8), keyboard_(input, utf8) {
  if (output_ != nullptr) output_->SetFarewell(ScreenRenderer::Farewell());
}

Console::~Console() {
  try {
    Finish();
  } catch (...) {
    // A terminal that cannot be written to any more has nothing to give back.
  }
}

void Console::Send(bool showCursor) {
  if (output_ == nullptr || finished_) return;
  const std::string bytes = renderer_.Render(screen_, showCursor);
  if (!bytes.empty()) output_->Write(bytes);
}

void Console::Present() { Send(false); }

void Console::PresentAndDrain() {
  Send(false);
  if (output_ != nullptr) output_->Drain();
}

Text Console::PollKey() {
  Present();
  return keyboard_.PollKey();
}

Text Console::WaitKey() {
  Send(true);
  return keyboard_.WaitKey();
}

void Console::Finish() {
  if (output_ == nullptr || finished_) return;
  Send(true);
  // Set before the farewell is written, so a later call, or the destructor, returns at once and
  // sends nothing more.
  finished_ = true;
  output_->Write(ScreenRenderer::Farewell());
  output_->SetFarewell({});
  output_->Drain();
}

}  // namespace pithy
