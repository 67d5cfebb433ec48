// The publisher's run, from the fault handler's installation to the end.
#pragma once

#include "common/text_conventions.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace pithy {

// Runs the publisher for the command text and gives its exit status. A fault
// ends the run in the fatal error report, on standard error.
int RunPublisher(const Text& command, const Text& siteText, platform::FileSystem& fs, platform::Clock& clock);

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
