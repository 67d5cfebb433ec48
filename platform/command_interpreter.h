// The system's command interpreter, started with one command and waited for.
#pragma once

#include <string>
#include <utility>

namespace platform {

// How a run went. The caller need not look: an interpreter that cannot be
// started is not a fault, and nothing waits for it.
struct CommandStatus {
  bool started = false;
  int exitStatus = -1;  // 128 + signal number when a signal ended it
  int error = 0;        // errno when it could not be started or waited for
};

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Runs the command and returns when the interpreter has ended.
  virtual CommandStatus Run(const std::string& command) = 0;
};

// "/bin/sh -c command", through posix_spawn. Another shell path is for tests.
class PosixCommandInterpreter final : public CommandInterpreter {
 public:
  explicit PosixCommandInterpreter(std::string shell = "/bin/sh") : shell_(std::move(shell)) {}
  CommandStatus Run(const std::string& command) override;

 private:
  std::string shell_;
};

}  // namespace platform
