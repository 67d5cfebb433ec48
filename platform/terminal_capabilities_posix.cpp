#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/terminal_capabilities.h"

// Last: these headers define macros with everyday names (lines, columns).
#include <curses.h>
#include <term.h>

namespace platform {

namespace {

bool Has(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

// The bytes without terminfo's padding marks ("$<5>"): delays that a
// terminal of today does not need, and that no one sends as bytes.
std::string WithoutPadding(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "$<") == 0) {
      const std::size_t end = text.find('>', at);
      if (end != std::string_view::npos) {
        at = end;
        continue;
      }
    }
    bytes += text[at];
  }
  return bytes;
}

// What keeps a terminal that terminfo knows from being driven; empty when
// nothing does.
std::string MissingCapability() {
  const char* cursor = tigetstr("cup");
  if (!Has(cursor)) return "it has no cursor addressing";
  if (!Has(tigetstr("clear"))) return "it cannot clear the screen";
  // Row 5, column 10, as the drawing would send it.
  const char* placed = tiparm(cursor, 4, 9);
  if (placed == nullptr || WithoutPadding(placed) != "\x1b[5;10H") {
    return "its cursor addressing is not the ECMA-48 (ANSI) one";
  }
  return {};
}

}  // namespace

std::string TerminalRefusal(const char* term) {
  if (term == nullptr || *term == '\0') return "this terminal cannot be driven: TERM is not set";
  const std::string refused = std::string("this terminal (TERM=") + term + ") cannot be driven: ";
  int error = 0;
  // The descriptor is only asked for a size, and nothing is written to it.
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    return refused + (error == 1 ? "it is a hard-copy terminal" : "the terminfo database does not know it");
  }
  const std::string missing = MissingCapability();
  del_curterm(cur_term);
  return missing.empty() ? std::string() : refused + missing;
}

}  // namespace platform
