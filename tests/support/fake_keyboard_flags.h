// A keyboard flags byte for unit tests, every write recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/keyboard_flags.h"

namespace platform {

// For tests: a kept byte with every write recorded.
class FakeKeyboardFlags final : public KeyboardFlags {
 public:
  explicit FakeKeyboardFlags(std::uint8_t initial = 0) : flags(initial) {}
  std::uint8_t Read() override { return flags; }
  void Write(std::uint8_t value) override {
    flags = value;
    writes.push_back(value);
  }
  std::uint8_t flags;
  std::vector<std::uint8_t> writes;
};

}  // namespace platform
