// Menu option 4: the system test (probe file, command interpreter, keyboard
// lights).
#pragma once

#include "platform/command_interpreter.h"
#include "platform/keyboard_flags.h"
#include "setup/utility.h"

namespace pithy {

// The probe file the test creates and leaves, empty, in the current directory.
inline constexpr char kProbeFileName[] = "ZZYZY.HAT";

// With the system's keyboard flags and command interpreter.
void CompatibilityTest(Utility& utility);
// With the services given, so that tests can watch every flags write.
void CompatibilityTest(Utility& utility, platform::KeyboardFlags& flags,
                       platform::CommandInterpreter& interpreter);

}  // namespace pithy
