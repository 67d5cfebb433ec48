// Runs the built publisher in a scratch directory, with the date set by
// faketime, and gives back what it wrote.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "tests/support/program_command.h"
#include "tests/support/test_support.h"

namespace pithy::e2e {

struct Outcome {
  std::string console;  // standard output, byte for byte
  std::string screen;   // standard error
  int status = -1;      // exit status, or -1 when it did not exit
  int signal = 0;       // the signal that ended it, if one did
};

// What standard output of a run is.
enum class ConsoleKind {
  kFile,        // a file the outcome reads back
  kClosed,      // no descriptor 1 at all
  kReadOnly,    // a descriptor 1 that cannot be written
  kBrokenPipe,  // a pipe whose reader is gone, as `pithyday | head -c 10` ends up
};

struct RunOptions {
  std::vector<std::string> args;
  std::string when = "1992-09-20 12:00:00";
  std::map<std::string, std::string> env;
  ConsoleKind console = ConsoleKind::kFile;
  // A command line the publisher is started through, such as setpriv with
  // the user to run as; empty: started directly. Such a run has the real
  // date.
  std::vector<std::string> through;
  // The program run in place of pithyday (pithyset, say), with the same
  // arguments and environment.
  std::string program;
  // What standard input holds; empty: /dev/null.
  std::string input;
  // Standard input or standard error (0, 2) closed when the run starts.
  std::vector<int> closed;
};

// A run that has been started and not yet waited for.
struct StartedRun {
  pid_t pid = -1;
  std::string out;
  std::string err;
  // Standard input's file, when the test gives one; empty for /dev/null.
  std::string in;
  bool readsConsole = true;
  bool readsScreen = true;
};

class Board {
 public:
  const std::string& dir() const { return scratch_.path(); }
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  void Write(const std::string& name, const std::string& bytes) const { scratch_.Write(name, bytes); }
  std::string Read(const std::string& name) const { return scratch_.Read(name); }
  bool Exists(const std::string& name) const { return scratch_.Exists(name); }
  void WriteConfig(const ConfigRecord& record) const;
  ConfigRecord ReadConfig() const;
  // The names in the board's directory that start with the prefix.
  std::vector<std::string> NamesStartingWith(const std::string& prefix,
                                             const std::string& subdirectory = "") const;

  // Runs pithyday with the arguments at the given local time
  // ("1992-09-20 12:00:00"); standard input is empty.
  Outcome Run(const std::vector<std::string>& args, const std::string& when = "1992-09-20 12:00:00",
              const std::map<std::string, std::string>& env = {}) const;
  Outcome RunWith(const RunOptions& options) const;
  // Starts a run and kills it (SIGKILL, with everything it started) after the
  // given number of microseconds, unless it ended before.
  Outcome RunKilledAfter(long microseconds) const;
  // A run that may never end by itself: killed, as above, once the limit has
  // passed (the outcome then has the signal).
  Outcome RunWithin(const RunOptions& options, std::chrono::seconds limit) const;

  // Starts a run in a process group of its own and returns at once.
  StartedRun Start(const RunOptions& options) const;
  // Waits for a started run to end.
  Outcome Wait(const StartedRun& run) const;

 private:
  test::ScratchDirectory scratch_;
  const std::string& dir_ = scratch_.path();
  mutable int runs_ = 0;  // names the files that catch each run's output
};

// Whether libfaketime sets a date past January 2038 in the programs. Debian
// 12's libfaketime for a 32-bit system (armhf) fakes the 32-bit time_t
// alone, and the programs are built with a 64-bit one.
bool FaketimeReachesPast2038();
inline constexpr const char* kFaketimeStopsAt2038 =
    "this libfaketime fakes no 64-bit time_t (Debian 12's for a 32-bit system), so it cannot set a date past "
    "January 2038";

// A record for a board whose quote file is QUOTES.TXT.
ConfigRecord BoardConfig(char mode = 'S', std::int32_t lastQuote = 0);

}  // namespace pithy::e2e
