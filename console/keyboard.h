// The keyboard as the programs see it: keys in the PC form, polled without
// waiting or waited for, whatever terminal input delivers their bytes.
#pragma once

#include "common/text_conventions.h"
#include "console/key_decoder.h"
#include "platform/terminal.h"

namespace pithy {

class Keyboard {
 public:
  // How long the rest of an escape sequence may take before an ESC counts as
  // the Escape key: long enough for a slow link to deliver a sequence.
  static constexpr int kEscapeTimeoutMs = 50;

  // No input: no key ever comes.
  Keyboard(platform::KeyboardInput* input, bool utf8) : input_(input), decoder_(utf8) {}

  // The next key, or the empty text when none is waiting.
  Text PollKey();
  // Waits for the next key. Fault 62 when the input has ended, as no key
  // can come any more.
  Text WaitKey();
  // As WaitKey, but the empty text when the wait was woken without a key (a
  // change of the window's size, a signal), so that the caller can look.
  Text WaitKeyOrWake();
  bool HasInput() const { return input_ != nullptr; }
  // True when no key can come any more: no input, or it has ended and every
  // key it gave has been taken.
  bool Ended() const;

 private:
  // Reads what the input has, waiting at most timeoutMs for the first byte.
  void Take(int timeoutMs);

  platform::KeyboardInput* input_;
  KeyDecoder decoder_;
};

}  // namespace pithy
