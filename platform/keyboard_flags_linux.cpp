#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

#include "platform/keyboard_flags.h"

namespace platform {

unsigned LedsOfFlags(std::uint8_t flags) {
  unsigned leds = 0;
  if ((flags & kScrollLockFlag) != 0) leds |= LED_SCR;
  if ((flags & kNumLockFlag) != 0) leds |= LED_NUM;
  if ((flags & kCapsLockFlag) != 0) leds |= LED_CAP;
  return leds;
}

std::uint8_t FlagsOfLeds(unsigned leds) {
  std::uint8_t flags = 0;
  if ((leds & LED_SCR) != 0) flags |= kScrollLockFlag;
  if ((leds & LED_NUM) != 0) flags |= kNumLockFlag;
  if ((leds & LED_CAP) != 0) flags |= kCapsLockFlag;
  return flags;
}

ConsoleKeyboardFlags::ConsoleKeyboardFlags(Descriptor terminal) : ConsoleKeyboardFlags(terminal.get()) {
  owned_ = std::move(terminal);
}

ConsoleKeyboardFlags::ConsoleKeyboardFlags(int terminal) : terminal_(terminal) {
  char leds = 0;
  // Only a virtual console answers KDGETLED; a pseudo-terminal, a pipe or no
  // descriptor at all leaves the program with its own byte.
  if (terminal_ >= 0 && ioctl(terminal_, KDGETLED, &leds) == 0) {
    console_ = true;
    kept_ = FlagsOfLeds(static_cast<unsigned char>(leds));
  }
}

std::uint8_t ConsoleKeyboardFlags::Read() {
  if (console_) {
    char leds = 0;
    // The lights can change under us (the sysop presses a lock key), so they
    // are asked each time; the other bits have no lights and stay ours.
    if (ioctl(terminal_, KDGETLED, &leds) == 0) {
      kept_ =
          static_cast<std::uint8_t>((kept_ & ~kLockFlags) | FlagsOfLeds(static_cast<unsigned char>(leds)));
    }
  }
  return kept_;
}

void ConsoleKeyboardFlags::Write(std::uint8_t flags) {
  kept_ = flags;
  if (console_) {
    // A console that refuses the lights (no permission) still keeps the byte;
    // nothing the caller does depends on the lights.
    (void)ioctl(terminal_, KDSETLED, static_cast<unsigned long>(LedsOfFlags(flags)));
  }
}

std::unique_ptr<KeyboardFlags> SystemKeyboardFlags() {
  return std::make_unique<ConsoleKeyboardFlags>(Descriptor(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)));
}

}  // namespace platform
