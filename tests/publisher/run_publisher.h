// Runs the built publisher in a scratch directory, with the date set by
// faketime, and gives back what it wrote.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "tests/support/test_support.h"

namespace pithy::e2e {

struct Outcome {
  std::string console;  // standard output, byte for byte
  std::string screen;   // standard error
  int status = -1;      // exit status, or -1 when it did not exit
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

  // Runs pithyday with the arguments at the given local time
  // ("1992-09-20 12:00:00"); standard input is empty.
  Outcome Run(const std::vector<std::string>& args, const std::string& when = "1992-09-20 12:00:00",
              const std::map<std::string, std::string>& env = {}) const;
  // The same with standard output closed.
  Outcome RunWithoutConsole(const std::vector<std::string>& args) const;
  // Starts a run and kills it (SIGKILL, with everything it started) after the
  // given number of microseconds, unless it ended before.
  Outcome RunKilledAfter(long microseconds) const;

 private:
  Outcome Spawn(const std::vector<std::string>& args, const std::string& when,
                const std::map<std::string, std::string>& env, bool closeStdout, long killAfter = -1) const;
  test::ScratchDirectory scratch_;
  const std::string& dir_ = scratch_.path();
};

// A record for a board whose quote file is QUOTES.TXT.
ConfigRecord BoardConfig(char mode = 'S', std::int32_t lastQuote = 0);

}  // namespace pithy::e2e
