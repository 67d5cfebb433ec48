// The screen the fatal error report is shown on: standard error, with the key
// read from standard input.
#pragma once

#include <memory>

#include "publisher/fatal_report.h"

namespace pithy {

// On a terminal the report clears the screen and draws its lines; otherwise
// they are plain lines, written in UTF-8 (each byte from 128 up as its code
// page 437 glyph) when utf8Locale says the environment's locale reads UTF-8,
// as the console's are. With no terminal on standard input no key can come,
// and the wait ends at once, as for any key but "Y": a nightly job must never
// hang on it.
std::unique_ptr<ReportScreen> OpenReportScreen(bool utf8Locale);

}  // namespace pithy
