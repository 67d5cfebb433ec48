// A command interpreter for unit tests that starts nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/command_interpreter.h"

namespace platform {

// For tests: records the commands and answers with a set status.
class FakeCommandInterpreter final : public CommandInterpreter {
 public:
  CommandStatus Run(const std::string& command) override {
    commands.push_back(command);
    return status;
  }
  std::vector<std::string> commands;
  CommandStatus status{true, 0, 0};
};

}  // namespace platform
