#include "platform/keyboard_flags.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

// The console's LED bits are kernel ABI: Scroll 1, Num 2, Caps 4.
TEST(KeyboardFlagsTest, LockBitsAndLightsCorrespond) {
  const struct {
    std::uint8_t flags;
    unsigned leds;
  } cases[] = {
      {0x00, 0},
      {0x10, 1},
      {0x20, 2},
      {0x40, 4},
      {0x70, 7},
      {0x50, 5},
      // Insert and the shift, control and alt bits have no lights.
      {0x8F, 0},
      {0xFF, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LedsOfFlags(c.flags), c.leds) << int{c.flags};
    EXPECT_EQ(FlagsOfLeds(c.leds), c.flags & kLockFlags) << c.leds;
  }
}

TEST(KeyboardFlagsTest, WithoutAVirtualConsoleTheWholeByteIsKept) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  for (int terminal : {-1, pipeEnds[0]}) {
    ConsoleKeyboardFlags flags(terminal);
    EXPECT_FALSE(flags.OnVirtualConsole());
    EXPECT_EQ(flags.Read(), 0);
    for (int written : {0x70, 0x8F, 0x10, 0xFF, 0x00}) {
      const auto value = static_cast<std::uint8_t>(written);
      flags.Write(value);
      EXPECT_EQ(flags.Read(), value) << terminal;
    }
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

}  // namespace
}  // namespace platform
