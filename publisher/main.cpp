// pithyday: publishes the quote of the day into the board's screen files.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calendar/calendar.h"
#include "common/system_values.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/memory_figures.h"
#include "platform/standard_descriptors.h"
#include "platform/terminal.h"
#include "publisher/quote_block.h"
#include "publisher/report_screen.h"
#include "publisher/run.h"
#include "publisher/run_state.h"

int main(int argc, char** argv) {
  platform::OpenClosedStandardDescriptors();
  // The stack is measured for the fault report from here.
  platform::StackLeft();
  // A console that goes away (`pithyday | head`) must not end the day's
  // publishing: its writes fail, and the run says so and goes on.
  std::signal(SIGPIPE, SIG_IGN);
  const pithy::LinuxWord word = pithy::LinuxWordOf(argc, argv);
  if (word == pithy::LinuxWord::kDryRunMisused) {
    std::fprintf(stderr, "pithyday: --dry-run takes --show and nothing else; %s\n", pithy::kDryRunUsage);
    return pithy::kExitFault;
  }
  if (word == pithy::LinuxWord::kHelp || word == pithy::LinuxWord::kVersion) {
    const char* text = word == pithy::LinuxWord::kHelp ? pithy::kHelpText : pithy::kVersionText;
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "pithyday: cannot write to standard output: %s\n", std::strerror(errno));
      return pithy::kExitFault;
    }
    return pithy::kExitNormal;
  }
  pithy::RunSettings settings;
  // The sysop's site text for the credit lines; unset or empty gives none.
  const char* site = std::getenv("PITHYDAY_SITE");
  settings.site = pithy::MakeSiteText(site == nullptr ? "" : site);
  // How long to wait for another publisher of the board to end.
  settings.lockWait = pithy::LockWaitSetting(std::getenv("PITHYDAY_LOCK_WAIT"));
  settings.consoleUtf8 = platform::LocaleIsUtf8();
  settings.dryRun = word == pithy::LinuxWord::kDryRun || word == pithy::LinuxWord::kDryRunShow;
  settings.show = word == pithy::LinuxWord::kDryRunShow;
  // A dry run is the nightly run, which has no command word.
  const pithy::Text command = settings.dryRun ? pithy::Text() : pithy::CommandText(argc, argv);
  try {
    return pithy::RunPublisher(command, settings, platform::BoardFileSystem(), platform::SystemClock(),
                               pithy::StandardError());
  } catch (const pithy::CalendarRefusal& refusal) {
    auto screen = pithy::OpenReportScreen(settings.consoleUtf8);
    screen->Line(refusal.what());
    return pithy::kExitStopped;
  }
}
