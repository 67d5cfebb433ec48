// The fatal error report: the publisher's single fault handler.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text_conventions.h"
#include "publisher/run_state.h"

namespace pithy {

// Where the report is shown and where its key comes from.
class ReportScreen {
 public:
  virtual ~ReportScreen() = default;
  virtual void Clear() = 0;
  // One line of screen output, without its line end.
  virtual void Line(const Text& text) = 0;
  // A line for the sysop's log, written as it is and never drawn. On a
  // terminal the report's screen ends first (colours and cursor given
  // back), so the line stands below the report and stays.
  virtual void PlainLine(const Text& text) = 0;
  // Waits for a key; the empty text when no key can come (no terminal).
  virtual Text WaitKey() = 0;
  // Whether the report is drawn on a terminal rather than written to a log.
  virtual bool IsTerminal() const = 0;
  // Whether a key can be read at all.
  virtual bool KeyCanCome() const = 0;
};

// The three free-memory figures of the report.
struct MemoryFigures {
  long freeText;      // bytes the quote text variable can still grow by
  long largestBlock;  // bytes of memory the system can still give
  long stackLeft;     // bytes of stack not in use
};
MemoryFigures MeasureMemory(const RunState& state);

// The lines of the report up to, and including, the key prompt when a key
// can come (or the warning lines when the console was never ready).
std::vector<Text> ReportLines(RunState& state, const Fault& fault, const MemoryFigures& memory,
                              bool keyCanCome);

// The line that starts a report in a log, for the sysop to act on:
// "pithyday: what failed: file: system error text", or, for a fault that
// concerns no file, "pithyday: what failed: description".
Text DiagnosticLine(const RunState& state, const Fault& fault);

// Shows the report, waits for the key and gives the exit status. A "Y"
// raises the fault again with no handler: its one-line description follows
// the report. The diagnostic line starts the report in a log; on a terminal
// it follows the report's screen, when that has ended.
int ReportFatalError(RunState& state, const Fault& fault, ReportScreen& screen);

}  // namespace pithy
