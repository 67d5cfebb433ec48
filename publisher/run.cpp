#include "publisher/run.h"

#include <optional>
#include <string_view>

#include "publisher/dvcheck.h"
#include "publisher/fatal_report.h"
#include "publisher/quote_selection.h"
#include "publisher/report_screen.h"
#include "publisher/run_state.h"
#include "publisher/splicing.h"

namespace pithy {

namespace {

// One publisher at a time in a board (see common/board_lock.h): a second one
// waits for the first to end, so that two runs give what they would give one
// after the other. It is apart from the sharing of PITHYDAY.CFG, so that the
// setup screen keeps working meanwhile.
void LockBoard(RunState& state) {
  if (state.held.boardLock || state.held.boardUnlocked) return;
  platform::ExclusiveLock taken = state.fs.LockExclusive(kBoardDirectory, state.settings.lockWait);
  if (taken.state == platform::ExclusiveLock::State::kBusy) {
    state.WriteConsole({kBoardBusyLine});
    throw EndRun{kExitStopped};
  }
  // A board that its user may not read cannot be locked; the day's quote
  // matters more than the lock.
  if (taken.state == platform::ExclusiveLock::State::kNoAccess) {
    state.Warn(kBoardUnlockedWarning);
    state.held.boardUnlocked = true;
    return;
  }
  state.held.boardLock = std::move(taken.lock);
}

// One pass of the run. Returns the exit status of an orderly end; faults and
// the restart leave by exception.
int RunPass(RunState& state, const Text& command) {
  try {
    state.location = Step::kOpenConsole;
    state.channels.Open(kConsoleChannel, "CON", kModeOutput);
    if (command == "/?") {
      for (const char* line : kUsageLines) state.WriteConsole({line});
      throw EndRun{kExitNormal};
    }
    state.consoleReady = 1;
    state.location = Step::kDebugWord;
    if (UpperCase(command) == "DEBUG") RaiseFault(0);
    state.WriteConsole({kBanner});
    if (DesqviewVersion() != -1.0f) state.WriteConsoleBytes(DesqviewLine(DesqviewVersion()));

    state.location = Step::kOpenConfig;
    // Run as root, a board that another user can write is refused before
    // anything in it is read or written.
    state.fs.RequireTrustedDirectory(kBoardDirectory);
    LockBoard(state);
    OpenConfig(state.channels, kConfigChannel, platform::Sharing::kDenyWrite);
    state.location = Step::kConfigLength;
    if (!ConfigLengthOk(state.channels, kConfigChannel)) {
      const bool none = state.channels.Length(kConfigChannel) == 0;
      state.location = Step::kConfigMissingLine;
      state.WriteConsole(
          {"\x07"
           "Configuration file missing. Run PITHYSET"});
      // No configuration at all is most often a run in the wrong directory
      // (cd forgotten in a script, a sysop in their home): name the one it
      // looked in.
      if (none && state.diagnostics != nullptr) {
        state.diagnostics->Line("pithyday: no configuration in " + ShownName(state.fs.CurrentDirectory()) +
                                ": run pithyset there, or cd to the board");
      }
      state.location = Step::kConfigMissingEnd;
      throw EndRun{kExitStopped};
    }
    state.location = Step::kReadConfig;
    ReadConfig(state.channels, kConfigChannel, state.record);

    SelectQuote(state);
    PublishTargets(state);
    state.location = Step::kFinalClose;
    state.channels.CloseAll();
    return kExitNormal;
  } catch (const EndRun& end) {
    state.channels.CloseAll();
    return end.status;
  }
}

}  // namespace

LinuxWord LinuxWordOf(int argc, const char* const* argv) {
  // A mistyped dry run must not become a real one.
  if (argc >= 2 && std::string_view(argv[1]) == "--dry-run") {
    if (argc == 2) return LinuxWord::kDryRun;
    if (argc == 3 && std::string_view(argv[2]) == "--show") return LinuxWord::kDryRunShow;
    return LinuxWord::kDryRunMisused;
  }
  if (argc != 2) return LinuxWord::kNone;
  const std::string_view word = argv[1];
  if (word == "--help" || word == "-h") return LinuxWord::kHelp;
  if (word == "--version") return LinuxWord::kVersion;
  return LinuxWord::kNone;
}

int RunPublisher(const Text& command, const RunSettings& settings, platform::FileSystem& disk,
                 platform::Clock& clock, Diagnostics& diagnostics) {
  std::optional<DryRunFileSystem> dryRun;
  if (settings.dryRun) dryRun.emplace(disk);
  platform::FileSystem& fs = dryRun ? static_cast<platform::FileSystem&>(*dryRun) : disk;
  bool restarted = false;
  long exhaustedNumber = 0;
  std::int64_t completeQuotes = 0;
  RunState::Held held;
  for (;;) {
    RunState state(fs, clock);
    state.restarted = restarted;
    state.exhaustedNumber = exhaustedNumber;
    state.completeQuotes = completeQuotes;
    state.settings = settings;
    state.dryRun = dryRun ? &*dryRun : nullptr;
    state.diagnostics = &diagnostics;
    state.held = std::move(held);
    try {
      return RunPass(state, command);
    } catch (const RestartRun& restart) {
      state.channels.CloseAll();
      held = std::move(state.held);
      restarted = true;
      exhaustedNumber = restart.exhaustedNumber;
      completeQuotes = restart.completeQuotes;
    } catch (const UntrustedDirectory& refusal) {
      // A refusal is no fault of the run: one line says what to do.
      diagnostics.Line("pithyday: " + ShownName(refusal.description()));
      return kExitStopped;
    } catch (const Fault& fault) {
      const auto screen = OpenReportScreen(settings.consoleUtf8);
      return ReportFatalError(state, fault, *screen);
    }
  }
}

}  // namespace pithy
