#include "setup/compatibility_test.h"

#include <cstdint>

namespace pithy {

namespace {

constexpr int kProbeChannel = 2;
constexpr int kProbeRounds = 20;
constexpr int kToggleRounds = 200;
constexpr int kRunningLightRounds = 10;

}  // namespace

void ProbeFileStage(Channels& channels) {
  for (int round = 0; round < kProbeRounds; ++round) {
    channels.Open(kProbeChannel, kProbeFileName, kModeOutput);
    channels.Close(kProbeChannel);
  }
}

platform::CommandStatus InterpreterStage(platform::CommandInterpreter& interpreter) {
  return interpreter.Run(kInterpreterCommand);
}

void LockLightStage(platform::KeyboardFlags& flags, platform::Clock& clock,
                    const std::function<void()>& afterWrite) {
  for (int round = 0; round < kToggleRounds; ++round) {
    flags.Write(static_cast<std::uint8_t>(flags.Read() ^ platform::kLockFlags));
    afterWrite();
  }
  for (int round = 0; round < kRunningLightRounds; ++round) {
    for (const std::uint8_t light :
         {platform::kScrollLockFlag, platform::kNumLockFlag, platform::kCapsLockFlag}) {
      flags.Write(light);
      afterWrite();
      ShortDelay(clock);
    }
  }
  // Everything off, Insert and the shift states included; what held before
  // is not brought back.
  flags.Write(0);
}

void CompatibilityTest(Utility& utility, platform::KeyboardFlags& flags,
                       platform::CommandInterpreter& interpreter) {
  Console& console = utility.console;
  // No colours are set: the screen keeps those the menu left.
  console.ClearScreen();
  console.Write({"Testing for compatibility..."});
  console.Write({"Please do not press any keys during the testing..."});
  console.Present();

  ProbeFileStage(utility.channels);
  // Whether the interpreter ran is not the test's concern: reaching the end
  // is the pass.
  (void)InterpreterStage(interpreter);
  // Each flags write is followed by a poll: where the flags are the real
  // keyboard's, the poll is what brings the lights up to date. The keys the
  // polls take are thrown away.
  LockLightStage(flags, utility.clock, [&console] { (void)console.PollKey(); });

  console.Write({"Test complete...."});
  console.WaitKey();
}

void CompatibilityTest(Utility& utility) {
  const auto flags = platform::SystemKeyboardFlags();
  platform::PosixCommandInterpreter interpreter;
  CompatibilityTest(utility, *flags, interpreter);
}

}  // namespace pithy
