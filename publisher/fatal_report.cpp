#include "publisher/fatal_report.h"

#include <algorithm>

#include "platform/memory_figures.h"

namespace pithy {

namespace {

long ClampToLong32(std::int64_t value) {
  return static_cast<long>(std::clamp<std::int64_t>(value, 0, 2147483647));
}

Text Line(std::initializer_list<Item> items) { return FormatItems(items, kContinue); }

}  // namespace

MemoryFigures MeasureMemory(const RunState& state) {
  // The text this pass holds: the quote, or the block once it is composed.
  const Text& held = state.block.empty() ? state.quote : state.block;
  return {static_cast<long>(kMaxText - std::min(kMaxText, held.size())),
          ClampToLong32(platform::AvailableMemory()), ClampToLong32(platform::StackLeft())};
}

std::vector<Text> ReportLines(RunState& state, const Fault& fault, const MemoryFigures& memory) {
  std::vector<Text> lines;
  lines.push_back("PITHYDAY: There has been an error while executing program ID:");
  lines.push_back("          PITHYDAY.EXE    Error report:");
  lines.push_back("");
  lines.push_back(Line({"Internal error number: ", 2L * fault.code() - 1}));
  // No critical-error report exists here: no device name, word 0.
  lines.push_back(Line({"DEVICE REPORTING ERROR:", "", " Locus code", 0L}));
  Text description = "Error description not available for this error";
  if (state.location == 121) {
    description = "Unable to open " + state.fields[1];
  } else if (!fault.description().empty()) {
    description = fault.description();
  }
  lines.push_back("Error description:" + description);
  lines.push_back("Suggested action: None");
  lines.push_back("Error codes:");
  // Where the quote text variable lives, as segment:offset of the low 32
  // bits of its address.
  const auto address = reinterpret_cast<std::uintptr_t>(&state.quote);
  const long segment = static_cast<long>((address >> 16) & 0xFFFF);
  const long offset = static_cast<long>(address & 0xFFFF);
  lines.push_back(Line({"FF:", static_cast<long>(state.channels.FreeChannel()),
                        "LOC: ", HexText(state.location), " C$: ", HexText(segment), ":", HexText(offset),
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
  lines.push_back("PRESS Y for a description of the error, any other key to exit...");
  return lines;
}

int ReportFatalError(RunState& state, const Fault& fault, ReportScreen& screen) {
  try {
    const std::vector<Text> lines = ReportLines(state, fault, MeasureMemory(state));
    screen.Clear();
    for (const Text& line : lines) screen.Line(line);
    if (state.consoleReady == 0) return kExitFault;
    state.keyAnswer = screen.WaitKey();
    if (UpperCase(state.keyAnswer) == "Y") RaiseFault(fault.code());
  } catch (const Fault& unhandled) {
    // No handler is in force any more: the fault's own description ends it.
    screen.Line(FaultLine(unhandled));
  }
  return kExitFault;
}

}  // namespace pithy
