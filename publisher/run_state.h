// Everything one pass of the publisher holds in memory. A restart throws all
// of it away; only what is on disk carries over to the next pass.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "common/board_lock.h"
#include "common/channels.h"
#include "common/config_record.h"
#include "common/random.h"
#include "common/text_conventions.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "publisher/diagnostics.h"
#include "publisher/dry_run.h"
#include "publisher/field_splitter.h"
#include "publisher/quote_block.h"
#include "publisher/steps.h"

namespace pithy {

// The publisher's fixed channel numbers. PITHYDAY.CFG at start-up is on
// kConfigChannel (common/config_record.h), as in the utility.
constexpr int kQuoteChannel = 1;  // the quote file, then each source file
constexpr int kSourceChannel = 1;
constexpr int kDestinationChannel = 2;
constexpr int kResetChannel = 3;  // PITHYDAY.CFG when the quote file runs out
constexpr int kTargetListChannel = 3;
constexpr int kConsoleChannel = 10;

inline constexpr char kTargetListName[] = "PITHYDAY.FIL";

// What a run takes from its environment: the same on every pass.
struct RunSettings {
  // The site text of the credit lines (PITHYDAY_SITE).
  SiteText site;
  // How long to wait for another publisher of the board (PITHYDAY_LOCK_WAIT).
  std::chrono::milliseconds lockWait = kDefaultLockWait;
  // The environment's locale reads UTF-8: the console writes every byte from
  // 128 up as its code-page-437 glyph in UTF-8, as a terminal, the journal
  // or a mail in that locale shows it.
  bool consoleUtf8 = false;
  // A dry run writes no file (see publisher/dry_run.h); with show, the
  // console shows each destination as it would be written.
  bool dryRun = false;
  bool show = false;
};

struct RunState {
  RunState(platform::FileSystem& theFs, platform::Clock& theClock)
      : fs(theFs), channels(theFs), clock(theClock) {}

  platform::FileSystem& fs;
  Channels channels;
  platform::Clock& clock;
  Random random;
  ConfigRecord record;
  // The quote's lines joined by CR LF.
  Text quote;
  // The quote block composed on the quote, spliced into every target.
  Text block;
  // The key the sysop answered the fault report with.
  Text keyAnswer;
  // The step under way, shown by the fault report.
  Step location = Step::kPassBegins;
  // 1 once the usage check is passed: from then on the console can be used.
  int consoleReady = 0;
  // The field array of the target list: slots 1 to 5, never cleared between
  // lines, so a short line leaves the later slots of the line before.
  TextArray fields{1, 5};
  // The quote number this pass looks for.
  long quoteNumberSought = 0;
  // Whether this pass is the one after a restart.
  bool restarted = false;
  // The quote number that ran out on the pass before the restart (0: none).
  // The restart carries it over: a random draw must not fall on it again.
  long exhaustedNumber = 0;
  // The complete quotes that the pass before the restart counted in the
  // quote file as it ran out (0: none, or no restart). A random draw is
  // made from them.
  std::int64_t completeQuotes = 0;
  RunSettings settings;
  // The file system of a dry run, which holds what the run writes; none in
  // a real run.
  const DryRunFileSystem* dryRun = nullptr;

  // Where warnings go; none in tests that do not look at them.
  Diagnostics* diagnostics = nullptr;

  // What the process holds rather than the pass: a restart hands it on to
  // the next pass.
  struct Held {
    // Keeps other publishers out of the board until the process ends.
    std::unique_ptr<platform::FileLock> boardLock;
    // The board could not be locked, and the warning has been given.
    bool boardUnlocked = false;
    // The console failed and has been given up.
    bool consoleLost = false;
  } held;

  // Console output. The console only shows what happens: when it fails, one
  // warning says so, and the run goes on without it.
  void WriteConsole(std::initializer_list<Item> items, LineEnd end = LineEnd::kNewLine);
  void WriteConsoleBytes(std::string_view bytes);
  // Bytes in UTF-8 already, written as they are in any locale.
  void WriteConsoleUtf8(std::string_view utf8);
  // A file name as a console line shows it (see ShownName). On a UTF-8
  // console a name that is UTF-8, as Linux file names are, is put in code
  // page 437 first, so that it shows as it was written ("?" for a character
  // the code page lacks) and not as its bytes' glyphs.
  Text ConsoleName(std::string_view name) const;
  void Warn(const Text& what) {
    if (diagnostics != nullptr) diagnostics->Line("pithyday: warning: " + what);
  }
};

// Thrown to begin the run again from its first step, with the quote number
// that ran out and the complete quotes counted on the way.
struct RestartRun {
  long exhaustedNumber;
  std::int64_t completeQuotes = 0;
};
// Thrown to end the run in order, with the exit status of the program.
struct EndRun {
  int status;
};

// Exit statuses of the publisher.
constexpr int kExitNormal = 0;
constexpr int kExitStopped = 1;
constexpr int kExitFault = 2;

}  // namespace pithy
