// The command line that starts a program of the build from a test. A cross
// build's programs are for another processor, which this machine runs only
// through the build's emulator (qemu-user; the kernel here knows no foreign
// executables), so every test that starts a program takes its command line
// from here.
#pragma once

#include <string>
#include <vector>

namespace pithy::test {

// The program with its arguments, after the emulator's command when the
// build has one and the program is an executable of the build's processor.
// The machine's own programs (/bin/sh, env) start as they are; a program
// that such a one starts in turn needs its own command line from here.
std::vector<std::string> ProgramCommand(const std::string& program,
                                        const std::vector<std::string>& arguments = {});

// True when the build's programs run under an emulator, for the few tests
// whose subject the emulator does not reproduce.
bool UnderEmulation();

}  // namespace pithy::test
