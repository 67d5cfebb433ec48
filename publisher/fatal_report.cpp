#include "publisher/fatal_report.h"

#include <algorithm>
#include <cstring>

#include "platform/memory_figures.h"

namespace pithy {

namespace {

long ClampToLong32(std::int64_t value) {
  return static_cast<long>(std::clamp<std::int64_t>(value, 0, 2147483647));
}

Text Line(std::initializer_list<Item> items) { return FormatItems(items, kContinue); }

Text SubjectName(const RunState& state, Subject subject) {
  switch (subject) {
    case Subject::kConfig:
      return kConfigFileName;
    case Subject::kQuoteFile:
      return TrimTrailingBlanks(state.record.QuotePath());
    case Subject::kTargetList:
      return kTargetListName;
    case Subject::kSource:
      return state.fields[1];
    case Subject::kDestination:
      return TrimTrailingBlanks(state.fields[2]);
    case Subject::kConsole:
      return "standard output";
    case Subject::kNone:
      break;
  }
  return {};
}

}  // namespace

Text DiagnosticLine(const RunState& state, const Fault& fault) {
  const Text error = fault.systemError() != 0      ? Text(std::strerror(fault.systemError()))
                     : fault.description().empty() ? FaultDescription(fault.code())
                                                   : fault.description();
  // A fault with words of its own says what failed and names its file.
  if (fault.systemError() == 0 && !fault.description().empty()) return "pithyday: " + ShownName(error);
  const StepText& step = TextOf(state.location);
  Text what(step.what);
  Subject subject = step.subject;
  // The empty quote names its number.
  if (state.location == Step::kTrimQuote) what = "quote" + NumberText(state.quoteNumberSought) + " " + what;
  // The file that failed names itself: the console, or a destination that was
  // completed after the next target line was read.
  Text file = fault.detail();
  if (subject == Subject::kConsole) {
    file = SubjectName(state, subject);
  } else if (file == "CON") {
    what = "cannot write to the console";
    subject = Subject::kNone;
    file = "standard output";
  } else if (file.empty()) {
    file = SubjectName(state, subject);
    if (file.empty() && subject != Subject::kNone) file = "(no name)";
  }
  if (what.empty()) {
    const Text where = " at location " + std::to_string(LocationNumber(state.location));
    if (file.empty()) return "pithyday: " + error + where;
    return "pithyday: " + ShownName(file) + ": " + error + where;
  }
  if (subject == Subject::kNone && file.empty()) return "pithyday: " + what + ": " + error;
  return "pithyday: " + what + ": " + ShownName(file) + ": " + error;
}

MemoryFigures MeasureMemory(const RunState& state) {
  // The text this pass holds: the quote, or the block once it is composed.
  const Text& held = state.block.empty() ? state.quote : state.block;
  return {static_cast<long>(kMaxText - std::min(kMaxText, held.size())),
          ClampToLong32(platform::AvailableMemory()), ClampToLong32(platform::StackLeft())};
}

std::vector<Text> ReportLines(RunState& state, const Fault& fault, const MemoryFigures& memory,
                              bool keyCanCome) {
  std::vector<Text> lines;
  lines.push_back("PITHYDAY: There has been an error while executing program ID:");
  lines.push_back("          PITHYDAY.EXE    Error report:");
  lines.push_back("");
  lines.push_back(Line({"Internal error number: ", 2L * fault.code() - 1}));
  // No critical-error report exists here: no device name, word 0.
  lines.push_back(Line({"DEVICE REPORTING ERROR:", "", " Locus code", 0L}));
  Text description = "Error description not available for this error";
  if (state.location == Step::kOpenSource) {
    description = "Unable to open " + state.fields[1];
  } else if (!fault.description().empty()) {
    description = fault.description();
  }
  // The description may name a file of the target list: its control bytes
  // must not reach a log or a terminal as they are.
  lines.push_back("Error description:" + ShownName(description));
  lines.push_back("Suggested action: None");
  lines.push_back("Error codes:");
  // Where the quote text variable lives, as segment:offset of the low 32
  // bits of its address.
  const auto address = reinterpret_cast<std::uintptr_t>(&state.quote);
  const long segment = static_cast<long>((address >> 16) & 0xFFFF);
  const long offset = static_cast<long>(address & 0xFFFF);
  lines.push_back(
      Line({"FF:", static_cast<long>(state.channels.FreeChannel()),
            "LOC: ", HexText(LocationNumber(state.location)), " C$: ", HexText(segment), ":", HexText(offset),
            " 0:", memory.freeText, "-1:", memory.largestBlock, "-2:", memory.stackLeft}));
  if (state.consoleReady == 0) {
    for (const char* warning :
         {"WARNING: ABNORMAL RESULT FROM ACCESSING DOS!", "WARNING: UNABLE TO REDIRECT OUTPUT!",
          "WARNING: UNABLE TO OPEN FILE: CON", "WARNING: SHARING VIOLATION", "WARNING: C_FILE_INFO FAILED!",
          "UNABLE TO CONTINUE", "", "RECOMMENDED ACTION: CHECK CONFIG.SYS, FILES MUST BE 15 OR GREATER!"}) {
      lines.push_back(warning);
    }
    return lines;
  }
  lines.push_back(Line({"c_file_info:", static_cast<long>(state.channels.ChannelMode(kConsoleChannel)),
                        static_cast<long>(state.channels.ChannelHandle(kConsoleChannel))}));
  lines.push_back("");
  if (keyCanCome) lines.push_back("PRESS Y for a description of the error, any other key to exit...");
  return lines;
}

namespace {

void ShowReport(RunState& state, const Fault& fault, ReportScreen& screen) {
  try {
    const bool keyCanCome = screen.KeyCanCome();
    const std::vector<Text> lines = ReportLines(state, fault, MeasureMemory(state), keyCanCome);
    screen.Clear();
    for (const Text& line : lines) screen.Line(line);
    if (state.consoleReady == 0 || !keyCanCome) return;
    state.keyAnswer = screen.WaitKey();
    if (UpperCase(state.keyAnswer) == "Y") RaiseFault(fault.code());
  } catch (const Fault& unhandled) {
    // No handler is in force any more: the fault's own description ends it.
    screen.Line(FaultLine(unhandled));
  }
}

}  // namespace

int ReportFatalError(RunState& state, const Fault& fault, ReportScreen& screen) {
  // The report's own lines give numbers; the diagnostic line gives the
  // cause in words. A log reads it first; the sysop at a terminal reads it
  // under the report, which the screen's clearing would otherwise wipe out.
  const Text cause = DiagnosticLine(state, fault);
  if (!screen.IsTerminal()) screen.PlainLine(cause);
  ShowReport(state, fault, screen);
  if (screen.IsTerminal()) screen.PlainLine(cause);
  return kExitFault;
}

}  // namespace pithy
