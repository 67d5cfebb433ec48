// Menu option 4: the system test (probe file, command interpreter, keyboard
// lights).
#pragma once

#include <functional>

#include "platform/command_interpreter.h"
#include "platform/keyboard_flags.h"
#include "setup/utility.h"

namespace pithy {

// The probe file the test creates and leaves, empty, in the current directory.
inline constexpr char kProbeFileName[] = "ZZYZY.HAT";
// What the command interpreter is asked to do.
inline constexpr char kInterpreterCommand[] = "exit";

// With the system's keyboard flags and command interpreter.
void CompatibilityTest(Utility& utility);
// With the services given, so that tests can watch every flags write.
void CompatibilityTest(Utility& utility, platform::KeyboardFlags& flags,
                       platform::CommandInterpreter& interpreter);

// The stages, shared by the menu and `pithyset check`.

// Creates or empties the probe file and closes it, twenty times; a fault as
// the channels raise it.
void ProbeFileStage(Channels& channels);
// Runs the command through the interpreter and waits for its end.
platform::CommandStatus InterpreterStage(platform::CommandInterpreter& interpreter);
// Inverts the lock flags 200 times, runs a light across them ten times and
// ends with every flag off. afterWrite runs after each write.
void LockLightStage(platform::KeyboardFlags& flags, platform::Clock& clock,
                    const std::function<void()>& afterWrite);

}  // namespace pithy
