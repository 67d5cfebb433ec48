#include "publisher/run_state.h"

#include <cstring>

#include "console/cp437.h"

namespace pithy {

void RunState::WriteConsole(std::initializer_list<Item> items, LineEnd end) {
  WriteConsoleBytes(FormatItems(items, end));
}

void RunState::WriteConsoleBytes(std::string_view bytes) {
  if (settings.consoleUtf8) {
    WriteConsoleUtf8(Cp437ToUtf8(bytes));
  } else {
    WriteConsoleUtf8(bytes);
  }
}

void RunState::WriteConsoleUtf8(std::string_view utf8) {
  if (held.consoleLost) return;
  try {
    channels.Write(kConsoleChannel, utf8);
  } catch (const Fault& fault) {
    // Only the system's refusal of the bytes (a closed pipe, a full disk) is
    // the console failing; any other fault is the run's.
    if (fault.systemError() == 0) throw;
    held.consoleLost = true;
    Warn("cannot write to the console: " + Text(std::strerror(fault.systemError())));
  }
}

Text RunState::ConsoleName(std::string_view name) const {
  Text shown = ShownName(name);
  Text cp437;
  std::size_t missing = 0;
  if (settings.consoleUtf8 && Utf8ToCp437(shown, cp437, missing)) return cp437;
  return shown;
}

}  // namespace pithy
