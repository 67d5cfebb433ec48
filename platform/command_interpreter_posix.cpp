#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/command_interpreter.h"

extern char** environ;

namespace platform {

CommandStatus PosixCommandInterpreter::Run(const std::string& command) {
  CommandStatus status;
  const char* argv[] = {shell_.c_str(), "-c", command.c_str(), nullptr};
  pid_t child = 0;
  // The interpreter shares the terminal and the environment, as a shell
  // started from the program would; it gets no text of ours but the command.
  const int spawned =
      posix_spawn(&child, shell_.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (spawned != 0) {
    status.error = spawned;
    return status;
  }
  status.started = true;
  int wstatus = 0;
  pid_t done = 0;
  do {
    done = waitpid(child, &wstatus, 0);
  } while (done < 0 && errno == EINTR);
  if (done != child) {
    // Reaped elsewhere (SIGCHLD ignored): it has ended all the same.
    status.error = errno;
    return status;
  }
  status.exitStatus = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return status;
}

}  // namespace platform
