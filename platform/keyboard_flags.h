// The keyboard flags byte: bit 4 Scroll Lock, bit 5 Num Lock, bit 6 Caps Lock,
// bit 7 Insert, bits 0..3 the shift, control and alt states. On a Linux
// virtual console the three lock bits are the console's lock lights; anywhere
// else the byte is kept by the program, so every write still has a defined
// effect that reads back.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/descriptor.h"

namespace platform {

constexpr std::uint8_t kScrollLockFlag = 0x10;
constexpr std::uint8_t kNumLockFlag = 0x20;
constexpr std::uint8_t kCapsLockFlag = 0x40;
constexpr std::uint8_t kLockFlags = kScrollLockFlag | kNumLockFlag | kCapsLockFlag;

class KeyboardFlags {
 public:
  virtual ~KeyboardFlags() = default;
  virtual std::uint8_t Read() = 0;
  virtual void Write(std::uint8_t flags) = 0;
};

// The lock bits of the flags byte as console LED bits (LED_SCR, LED_NUM,
// LED_CAP), and back.
unsigned LedsOfFlags(std::uint8_t flags);
std::uint8_t FlagsOfLeds(unsigned leds);

// Over a terminal descriptor: the lights when the descriptor is a virtual
// console that answers the LED ioctls, else a kept byte. -1 means no
// terminal.
class ConsoleKeyboardFlags final : public KeyboardFlags {
 public:
  // The descriptor is the caller's.
  explicit ConsoleKeyboardFlags(int terminal);
  // The descriptor is the object's, open as long as it may be asked.
  explicit ConsoleKeyboardFlags(Descriptor terminal);
  std::uint8_t Read() override;
  void Write(std::uint8_t flags) override;
  bool OnVirtualConsole() const { return console_; }

 private:
  Descriptor owned_;
  int terminal_;
  bool console_ = false;
  std::uint8_t kept_ = 0;  // the whole byte; its lock bits stand in for the lights elsewhere
};

// The flags of the controlling terminal of the process.
std::unique_ptr<KeyboardFlags> SystemKeyboardFlags();

}  // namespace platform
