// Lines for the sysop's log: one line each on standard error, in the form
// "pithyday: what: file: system error text" or "pithyday: warning: ...".
// They never change the console bytes, the files or the exit status.
#pragma once

#include <string_view>

#include "common/text_conventions.h"

namespace pithy {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // One line, without its line end.
  virtual void Line(const Text& text) = 0;
};

// Standard error of the process.
Diagnostics& StandardError();

// A file name as the console and the log show it: every control byte (0 to
// 31 and 127) is a "?", so that a crafted name cannot move the cursor, erase
// its own line or start an escape sequence. Bytes above 127 are code page
// 437 characters and stay.
Text ShownName(std::string_view name);

}  // namespace pithy
