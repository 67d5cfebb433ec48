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
  // Waits for the next key. kInputPastEnd when the input has ended, as no key
  // can come any more.
  Text WaitKey();
  // As WaitKey, but the empty text when the wait was woken without a key (a
  // change of the window's size, a signal), so that the caller can look.
  Text WaitKeyOrWake() { return WaitTypedKeyOrWake().key; }
  // The same, with the bytes of a character typed in UTF-8.
  TypedKey WaitTypedKeyOrWake();
  // Waits at most timeoutMs for input and takes in what comes; true when
  // bytes came, false when the time ran out first (or a signal woke the
  // wait, or the input has ended). No key need have come of the bytes.
  bool Await(int timeoutMs);
  // The key PollKey would give next, left waiting; the empty text when the
  // bytes taken in so far make none. Reads nothing.
  Text PeekKey() const { return decoder_.PeekKey(); }
  bool HasInput() const { return input_ != nullptr; }
  // True when no key can come any more: no input, or it has ended and every
  // key it gave has been taken.
  bool Ended() const;

 private:
  // Reads what the input has, waiting at most timeoutMs for the first byte;
  // true when any came.
  bool Take(int timeoutMs);

  platform::KeyboardInput* input_;
  KeyDecoder decoder_;
};

}  // namespace pithy
