// PITHYSET: the sysop's full-screen tool for PITHYDAY.CFG, on the terminal
// of standard input and output; with a command word, the same jobs without
// a screen.
#include <cstdlib>
#include <iostream>
#include <optional>

#include "common/channels.h"
#include "common/text_conventions.h"
#include "console/console.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/standard_descriptors.h"
#include "platform/terminal.h"
#include "platform/terminal_capabilities.h"
#include "setup/command_words.h"
#include "setup/utility.h"

int main(int argc, char** argv) {
  platform::OpenClosedStandardDescriptors();
  if (const std::optional<int> status = pithy::RunCommandWord(argc, argv)) return *status;
  // Run as root, a board that another user can write is refused before
  // anything in it is read or written, and before a screen is drawn.
  try {
    platform::BoardFileSystem().RequireTrustedDirectory(".");
  } catch (const pithy::UntrustedDirectory& refusal) {
    std::cerr << "pithyset: " << pithy::ShownName(refusal.description(), platform::TerminalIsUtf8()) << '\n';
    return 1;
  }
  if (!platform::IsTerminal(0) || !platform::IsTerminal(1)) {
    std::cerr << "pithyset: no terminal: the screens need one on standard input and output (the command "
                 "words do not)\n";
    return 1;
  }
  // Said before anything is written: on a terminal that does not take the
  // sequences, a screen would be garbage. Standard error is most likely
  // that terminal: a TERM holding escape sequences must not reach it as it
  // is.
  if (const std::string refusal = platform::TerminalRefusal(std::getenv("TERM")); !refusal.empty()) {
    std::cerr << "pithyset: " << pithy::ShownName(refusal, platform::TerminalIsUtf8()) << '\n';
    return 1;
  }
  int status = 0;
  pithy::Text faultLine;
  bool onScreen = false;
  try {
    platform::PosixTerminalOutput screen(1);
    platform::PosixKeyboardInput keyboard(0);
    platform::PosixTerminalWindow window(1);
    pithy::Console console(&screen, &keyboard, platform::TerminalIsUtf8(), &window);
    pithy::Channels channels(platform::BoardFileSystem());
    pithy::Utility utility{console, channels, platform::SystemClock()};
    status = pithy::RunUtility(utility, faultLine);
    onScreen = true;
  } catch (const pithy::Fault& fault) {
    // The terminal itself failed: there is no screen to show the line on.
    faultLine = pithy::FaultLine(fault);
    status = 2;
  }
  // The line is on the screen; a log that takes standard error gets it too.
  // It may name the quote file, whose path the record holds as it was typed.
  if (status == 2 && (!onScreen || !platform::IsTerminal(2))) {
    std::cerr << pithy::ShownName(faultLine, platform::TerminalIsUtf8()) << '\n';
  }
  return status;
}
