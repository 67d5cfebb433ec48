/*
 * Turns the clock's reading and the program's arguments into texts and numbers.
 */
#include "common/system_values.h"

#include <cstdio>
#include <string_view>

namespace pithy {

Text DateText(platform::Clock& clock) {
  const platform::LocalTime now = clock.Now();
  char text[16];
  // year % 10000 keeps the year to four digits, so 12024 would print as 2024 and the date always
  // fits the buffer.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month, now.day, now.year % 10000);
  return text;
}

float ClockSeconds(platform::Clock& clock) { return static_cast<float>(clock.Now().seconds); }

Text CommandText(int argc, const char* const* argv) {
  Text command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += ' ';
    command += argv[i];
  }
  // Blanks are stripped only after joining, so an argument list of "  debug" gives "DEBUG".
  std::size_t first = 0;
  while (first < command.size() && command[first] == ' ') ++first;
  return UpperCase(std::string_view(command).substr(first));
}

}  // namespace pithy
