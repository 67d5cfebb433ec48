// pithyday: publishes the quote of the day into the board's screen files.
#include <cstdlib>

#include "calendar/calendar.h"
#include "common/system_values.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/memory_figures.h"
#include "publisher/quote_block.h"
#include "publisher/report_screen.h"
#include "publisher/run.h"
#include "publisher/run_state.h"

int main(int argc, char** argv) {
  // The stack is measured for the fault report from here.
  platform::StackLeft();
  // The sysop's site text for the credit lines; unset or empty gives none.
  const char* site = std::getenv("PITHYDAY_SITE");
  const pithy::Text siteText = pithy::LimitSiteText(site == nullptr ? "" : site);
  try {
    return pithy::RunPublisher(pithy::CommandText(argc, argv), siteText, platform::PosixFileSystem(),
                               platform::SystemClock());
  } catch (const pithy::CalendarRefusal& refusal) {
    auto screen = pithy::OpenReportScreen();
    screen->Line(refusal.what());
    return pithy::kExitStopped;
  }
}
