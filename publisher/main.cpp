// pithyday: publishes the quote of the day into the board's screen files.
#include <cstdio>

#include "calendar/calendar.h"
#include "platform/file_system.h"
#include "platform/memory_figures.h"
#include "publisher/quote_block.h"
#include "publisher/report_screen.h"
#include "publisher/run.h"

int main(int argc, char** argv) {
  // The stack is measured for the fault report from here.
  platform::StackLeft();
  pithy::PublisherEnvironment env{
      platform::PosixFileSystem(),
      [](pithy::RunState& state, const pithy::Fault& fault) {
        auto screen = pithy::OpenReportScreen();
        return pithy::ReportFatalError(state, fault, *screen);
      },
      pithy::SiteTextFromEnvironment(),
  };
  try {
    return pithy::RunPublisher(pithy::CommandText(argc, argv), env);
  } catch (const pithy::CalendarRefusal& refusal) {
    auto screen = pithy::OpenReportScreen();
    screen->Line(refusal.what());
    return pithy::kExitStopped;
  }
}
