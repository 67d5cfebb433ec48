// pithyset's command words, for scripts and for a sysop without a screen:
// show, set, reindex and check, and --help and --version.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/board_lock.h"
#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/file_system.h"
#include "platform/keyboard_flags.h"

namespace pithy {

// Exit statuses of the words.
constexpr int kWordDone = 0;
// A value refused, PITHYDAY.CFG missing or of another length, a check failed.
constexpr int kWordRefused = 1;
// A usage error, or a fault after its line.
constexpr int kWordFault = 2;

// What the words use of the system.
struct WordServices {
  platform::FileSystem& files;
  // Only check uses the flags; the others may go without.
  platform::KeyboardFlags* flags;
  platform::CommandInterpreter& interpreter;
  platform::Clock& clock;
  // Whoever reads the lines takes UTF-8 (the locale says so): names, words
  // and values are shown without C1 controls as well.
  bool utf8Reader = false;
  // How long set and reindex wait for the board's lock (PITHYDAY_LOCK_WAIT).
  std::chrono::milliseconds lockWait = kDefaultLockWait;
};

// Runs the word that words begins with, with its arguments; results on out,
// refusals and faults on err, one line each. Gives the exit status.
int RunCommandWords(const std::vector<std::string>& words, WordServices& services, std::ostream& out,
                    std::ostream& err);

// From main, with the system's services: nothing when the command line has
// no words (the full-screen utility runs), else the word's exit status.
std::optional<int> RunCommandWord(int argc, char** argv);

}  // namespace pithy
