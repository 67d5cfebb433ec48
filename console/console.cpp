#include "console/console.h"

namespace pithy {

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
  finished_ = true;
  output_->Write(ScreenRenderer::Farewell());
  output_->SetFarewell({});
  output_->Drain();
}

}  // namespace pithy
