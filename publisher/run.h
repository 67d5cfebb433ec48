// The publisher's run, from the fault handler's installation to the end.
#pragma once

#include <functional>

#include "common/text_conventions.h"
#include "platform/file_system.h"
#include "publisher/run_state.h"

namespace pithy {

// What a run needs from outside: the disk, and the fault report, which is
// handed the state of the pass in which the fault arose and gives the exit
// status.
struct PublisherEnvironment {
  platform::FileSystem& fs;
  std::function<int(RunState&, const Fault&)> report;
  Text siteText;
};

// Runs the publisher for the command text and gives its exit status.
int RunPublisher(const Text& command, PublisherEnvironment& env);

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

}  // namespace pithy
