#include "publisher/run_state.h"

#include <cstring>

namespace pithy {

void RunState::WriteConsole(std::initializer_list<Item> items, LineEnd end) {
  WriteConsoleBytes(FormatItems(items, end));
}

void RunState::WriteConsoleBytes(std::string_view bytes) {
  if (held.consoleLost) return;
  try {
    channels.Write(kConsoleChannel, bytes);
  } catch (const Fault& fault) {
    // Only the system's refusal of the bytes (a closed pipe, a full disk) is
    // the console failing; any other fault is the run's.
    if (fault.systemError() == 0) throw;
    held.consoleLost = true;
    Warn("cannot write to the console: " + Text(std::strerror(fault.systemError())));
  }
}

}  // namespace pithy
