// The publisher's run, from the fault handler's installation to the end.
#pragma once

#include <chrono>

#include "common/text_conventions.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "publisher/diagnostics.h"
#include "publisher/run_state.h"

namespace pithy {

// Runs the publisher for the command text and gives its exit status. A fault
// ends the run in the fatal error report, on standard error; warnings go to
// the diagnostics. While another publisher runs in the board, the run waits
// up to settings.lockWait for it to end.
int RunPublisher(const Text& command, const RunSettings& settings, platform::FileSystem& fs,
                 platform::Clock& clock, Diagnostics& diagnostics);

// The lines of the usage request.
inline constexpr const char* kUsageLines[] = {
    "Adds quote of the day to specified files",
    "",
    "[d:][pathname]PITHYDAY",
    "",
    "See PITHYDAY.DOC for help",
    "",
    "Using ERRGUIDE DOS HELP interface",
};

inline constexpr char kBanner[] = "PITHYDAY 4.03 - quote of the day for your board";

// The words a Linux user types. Help and version are answered before
// anything is read or created; a dry run is a run without a command word.
enum class LinuxWord { kNone, kHelp, kVersion, kDryRun, kDryRunShow, kDryRunMisused };
// Exactly one argument, "--help" or "-h", or "--version"; "--dry-run" alone
// or followed by "--show", and "--dry-run" followed by anything else, which
// is a usage error. Anything else is the board's own command line.
LinuxWord LinuxWordOf(int argc, const char* const* argv);

inline constexpr char kDryRunUsage[] = "usage: pithyday --dry-run [--show]";

inline constexpr char kHelpText[] =
    "Usage: pithyday [/? | DEBUG]\n"
    "       pithyday --dry-run [--show]\n"
    "       pithyday --help | -h | --version\n"
    "\n"
    "Publishes the quote of the day into a board's screen files. Run it in the\n"
    "board's directory: it reads PITHYDAY.CFG (made with pithyset) and the quote\n"
    "file named there, shows the quote on standard output, and writes every\n"
    "target of PITHYDAY.FIL.\n"
    "\n"
    "  /?          print the usage lines in the board's own form and exit\n"
    "  DEBUG       show the fatal error report (in any case of letters)\n"
    "  --dry-run   do all a run does, write no file, leave LastQuote as it is\n"
    "  --show      with --dry-run: print each destination for a UTF-8 terminal\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the name and version and exit\n"
    "\n"
    "Environment:\n"
    "  PITHYDAY_SITE       the site text of the credit line, at most 56 characters\n"
    "  PITHYDAY_LOCK_WAIT  seconds to wait for another run in the board (60)\n"
    "\n"
    "Exit status: 0 a normal run, 1 a foreseen stop, 2 a fault (reported on\n"
    "standard error) or a usage error of --dry-run. See pithyday(1).\n";

inline constexpr char kVersionText[] = "pithyday " PITHY_VERSION "\n";

inline constexpr char kBoardBusyLine[] = "Another PITHYDAY is running in this directory! Terminating!";

}  // namespace pithy
