#include "tests/publisher/run_publisher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace pithy::e2e {

void Board::WriteConfig(const ConfigRecord& record) const {
  Write(kConfigFileName, std::string(record.bytes.data(), record.bytes.size()));
}

ConfigRecord Board::ReadConfig() const {
  ConfigRecord record;
  const std::string bytes = Read(kConfigFileName);
  if (bytes.size() < record.bytes.size()) throw std::runtime_error("short PITHYDAY.CFG");
  std::copy_n(bytes.begin(), record.bytes.size(), record.bytes.begin());
  return record;
}

std::vector<std::string> Board::NamesStartingWith(const std::string& prefix,
                                                  const std::string& subdirectory) const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(Path(subdirectory), ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Outcome Board::Run(const std::vector<std::string>& args, const std::string& when,
                   const std::map<std::string, std::string>& env) const {
  RunOptions options;
  options.args = args;
  options.when = when;
  options.env = env;
  return RunWith(options);
}

Outcome Board::RunWith(const RunOptions& options) const { return Wait(Start(options)); }

namespace {

// libfaketime keeps a shared-memory segment per process and removes it at
// exit; a killed run cannot, so the test does.
void RemoveFaketimeFilesOf(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::remove(("/dev/shm/faketime_shm_" + id).c_str());
  std::remove(("/dev/shm/sem.faketime_sem_" + id).c_str());
}

}  // namespace

Outcome Board::RunKilledAfter(long microseconds) const {
  const StartedRun run = Start(RunOptions{});
  usleep(static_cast<useconds_t>(microseconds));
  kill(-run.pid, SIGKILL);
  Outcome outcome = Wait(run);
  RemoveFaketimeFilesOf(run.pid);
  return outcome;
}

Outcome Board::RunWithin(const RunOptions& options, std::chrono::seconds limit) const {
  const StartedRun run = Start(options);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  siginfo_t info{};
  // Looked at without reaping it, so that Wait finds its status.
  while (waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-run.pid, SIGKILL);
      break;
    }
    usleep(10000);
  }
  Outcome outcome = Wait(run);
  if (outcome.signal != 0) RemoveFaketimeFilesOf(run.pid);
  return outcome;
}

StartedRun Board::Start(const RunOptions& options) const {
  static std::once_flag cleared;
  std::call_once(cleared, test::RemoveStaleFaketimeFiles);
  // libfaketime sets the date, preloaded straight into the publisher: no
  // wrapper process stands between the test and the run it may kill. The
  // clock runs on from the moment given.
  std::vector<std::string> argv = options.through;
  const std::vector<std::string> command =
      test::ProgramCommand(options.program.empty() ? PITHYDAY_BIN : options.program, options.args);
  argv.insert(argv.end(), command.begin(), command.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const bool closeStdout = options.console == ConsoleKind::kClosed;
  const auto closes = [&](int fd) {
    return std::find(options.closed.begin(), options.closed.end(), fd) != options.closed.end();
  };
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  vars.erase("PITHYDAY_SITE");
  vars.erase("PITHYDAY_LOCK_WAIT");
  vars["TZ"] = "UTC";
  // The console's bytes follow the locale; a test that is about the locale
  // sets its own.
  vars["LC_ALL"] = "C";
  // libfaketime will not start without its standard descriptors, nor as
  // another user than the one who started the command the run goes through;
  // the date does not matter to those runs.
  if (!closeStdout && options.closed.empty() && options.through.empty()) {
    vars["LD_PRELOAD"] = LIBFAKETIME;
    vars["FAKETIME"] = "@" + options.when;
  }
  // faketime preloads itself; a sanitizer build must not object to that.
  vars["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1";
  for (const auto& [k, v] : options.env) vars[k] = v;
  std::vector<std::string> entries;
  for (const auto& [k, v] : vars) entries.push_back(k + "=" + v);
  std::vector<char*> cenv;
  for (auto& e : entries) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  StartedRun run;
  const std::string stem = dir_ + "/../" + dir_.substr(dir_.rfind('/') + 1) + "." + std::to_string(++runs_);
  run.out = stem + ".stdout";
  run.err = stem + ".stderr";
  run.readsConsole = options.console == ConsoleKind::kFile;
  run.readsScreen = !closes(2);
  if (!options.input.empty()) {
    run.in = stem + ".stdin";
    std::ofstream(run.in, std::ios::binary) << options.input;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (closes(0)) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, run.in.empty() ? "/dev/null" : run.in.c_str(), O_RDONLY, 0);
  }
  int pipeEnds[2] = {-1, -1};
  switch (options.console) {
    case ConsoleKind::kFile:
      posix_spawn_file_actions_addopen(&actions, 1, run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
    case ConsoleKind::kClosed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case ConsoleKind::kReadOnly:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_RDONLY, 0);
      break;
    case ConsoleKind::kBrokenPipe:
      // The reading end is closed before the run starts: every write to the
      // console fails with a broken pipe.
      if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
      close(pipeEnds[0]);
      posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
      break;
  }
  if (closes(2)) {
    posix_spawn_file_actions_addclose(&actions, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
  // A group of its own, so that a kill reaches the run and nothing else; a
  // broken pipe ends it by the signal unless the publisher itself says no,
  // whatever the test process does with the signal.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  const int rc = posix_spawnp(&run.pid, argv[0].c_str(), &actions, &attributes, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (rc != 0) throw std::runtime_error("cannot start pithyday");
  return run;
}

Outcome Board::Wait(const StartedRun& run) const {
  int wstatus = 0;
  while (waitpid(run.pid, &wstatus, 0) < 0) {
  }
  Outcome outcome;
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  outcome.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  if (run.readsConsole) outcome.console = slurp(run.out);
  if (run.readsScreen) outcome.screen = slurp(run.err);
  std::remove(run.out.c_str());
  std::remove(run.err.c_str());
  // Not before the run has ended: under qemu-user the child opens its
  // descriptors after posix_spawn has returned.
  if (!run.in.empty()) std::remove(run.in.c_str());
  return outcome;
}

bool FaketimeReachesPast2038() { return PITHY_FAKETIME_TIME64 != 0; }

ConfigRecord BoardConfig(char mode, std::int32_t lastQuote) {
  ConfigRecord record;
  record.SetDefaults();
  record.SetQuotePath("QUOTES.TXT");
  record.SetQuoteMode(std::string(1, mode));
  record.SetLastQuote(lastQuote);
  return record;
}

}  // namespace pithy::e2e
