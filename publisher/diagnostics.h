// Lines for the sysop's log: one line each on standard error, in the form
// "pithyday: what: file: system error text" or "pithyday: warning: ...".
// They never change the console bytes, the files or the exit status.
#pragma once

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

}  // namespace pithy
