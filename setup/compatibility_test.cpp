#include "setup/compatibility_test.h"

#include <cstdint>

namespace pithy {

namespace {

constexpr int kProbeChannel = 2;
constexpr int kProbeRounds = 20;
constexpr int kToggleRounds = 200;
constexpr int kRunningLightRounds = 10;

}  // namespace

void CompatibilityTest(Utility& utility, platform::KeyboardFlags& flags,
                       platform::CommandInterpreter& interpreter) {
  Console& console = utility.console;
  // No colours are set: the screen keeps those the menu left.
  console.ClearScreen();
  console.Write({"Testing for compatibility..."});
  console.Write({"Please do not press any keys during the testing..."});
  console.Present();

  for (int round = 0; round < kProbeRounds; ++round) {
    utility.channels.Open(kProbeChannel, kProbeFileName, kModeOutput);
    utility.channels.Close(kProbeChannel);
  }

  // Whether the interpreter ran is not the test's concern: reaching the end
  // is the pass.
  (void)interpreter.Run("exit");

  // Each flags write is followed by a poll: where the flags are the real
  // keyboard's, the poll is what brings the lights up to date. The keys the
  // polls take are thrown away.
  for (int round = 0; round < kToggleRounds; ++round) {
    flags.Write(static_cast<std::uint8_t>(flags.Read() ^ platform::kLockFlags));
    (void)console.PollKey();
  }
  for (int round = 0; round < kRunningLightRounds; ++round) {
    for (const std::uint8_t light :
         {platform::kScrollLockFlag, platform::kNumLockFlag, platform::kCapsLockFlag}) {
      flags.Write(light);
      (void)console.PollKey();
      ShortDelay(utility.clock);
    }
  }
  // Everything off, Insert and the shift states included; what held before
  // is not brought back.
  flags.Write(0);

  console.Write({"Test complete...."});
  console.WaitKey();
}

void CompatibilityTest(Utility& utility) {
  const auto flags = platform::SystemKeyboardFlags();
  platform::PosixCommandInterpreter interpreter;
  CompatibilityTest(utility, *flags, interpreter);
}

}  // namespace pithy
