#include "console/console.h"

#include <algorithm>

namespace pithy {

Console::Console(platform::TerminalOutput* output, platform::KeyboardInput* input, bool utf8,
                 platform::TerminalWindow* window)
    : output_(output), window_(window), renderer_(utf8), keyboard_(input, utf8), utf8_(utf8) {
  if (output_ != nullptr) output_->SetFarewell(ScreenRenderer::Farewell());
}

Console::~Console() {
  try {
    Finish();
  } catch (...) {
    // A terminal that cannot be written to any more has nothing to give back.
  }
}

void Console::FollowWindow(bool roomWanted) {
  if (window_->TakeResized()) redraw_ = true;
  for (;;) {
    const auto size = window_->CurrentSize();
    if (!size || (size->rows >= Screen::kRows && size->columns >= Screen::kColumns)) return;
    if (!roomWanted) return;
    output_->Write(renderer_.RenderTooSmall(size->rows, size->columns));
    if (!window_->WaitForResize()) throw Fault(kInputPastEnd, "terminal");
    window_->TakeResized();
    redraw_ = true;
  }
}

void Console::Send(bool showCursor, bool roomWanted) {
  if (output_ == nullptr || finished_) return;
  if (window_ != nullptr) FollowWindow(roomWanted);
  if (redraw_) {
    // What the terminal shows is no longer known: a terminal may have
    // reflowed or cut its lines, another program may have written on it.
    renderer_.Forget();
    redraw_ = false;
  }
  const std::string bytes = renderer_.Render(screen_, showCursor);
  if (!bytes.empty()) output_->Write(bytes);
}

void Console::Present() { Send(false); }

void Console::PresentAndDrain() {
  Send(false);
  if (output_ != nullptr) output_->Drain();
}

Text Console::PollKey() {
  for (;;) {
    Present();
    Text key = keyboard_.PollKey();
    if (!IsRedrawKey(key)) return key;
    redraw_ = true;
  }
}

TypedKey Console::WaitTypedKey() {
  for (;;) {
    Send(true);
    TypedKey key = keyboard_.WaitTypedKeyOrWake();
    if (IsRedrawKey(key.key)) {
      redraw_ = true;
    } else if (!key.key.empty()) {
      return key;
    }
  }
}

bool Console::AwaitKey(SteadyClock::time_point until, const SteadyNow& now) {
  for (;;) {
    const Text next = keyboard_.PeekKey();
    if (IsRedrawKey(next)) {
      keyboard_.PollKey();
      redraw_ = true;
      Present();
      continue;
    }
    if (!next.empty()) return true;
    const SteadyClock::duration left = until - now();
    if (left <= SteadyClock::duration::zero()) return false;
    // Rounded up: a wait rounded down would end just short of the moment and
    // need another.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // Bytes that make no key (half a sequence) wait on for the rest of the
    // time; nothing that has come is looked at twice.
    if (!keyboard_.Await(static_cast<int>(std::min<long long>(ms, 60'000)))) return false;
  }
}

void Console::Bell() {
  if (output_ != nullptr && !finished_) output_->Write("\a");
}

void Console::Finish() {
  if (output_ == nullptr || finished_) return;
  // At the end a window that is too small gets the screen as it is: nobody
  // is left to wait for it to grow.
  Send(true, false);
  finished_ = true;
  output_->Write(ScreenRenderer::Farewell());
  output_->SetFarewell({});
  output_->Drain();
}

}  // namespace pithy
