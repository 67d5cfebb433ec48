// The values a program takes from the system it runs on: the date, the time
// of day and its command line.
#pragma once

#include "common/text_conventions.h"
#include "platform/clock.h"

namespace pithy {

// The clock's local date as "MM-DD-YYYY".
Text DateText(platform::Clock& clock);
// Seconds since local midnight with the clock's fraction, 0 <= s < 86400.
float ClockSeconds(platform::Clock& clock);
// The arguments after the program name joined by blanks, leading blanks
// removed, "a".."z" upper-cased.
Text CommandText(int argc, const char* const* argv);

}  // namespace pithy
