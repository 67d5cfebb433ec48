#include "tests/publisher/run_publisher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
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

Outcome Board::Run(const std::vector<std::string>& args, const std::string& when,
                   const std::map<std::string, std::string>& env) const {
  return Spawn(args, when, env, false);
}

Outcome Board::RunWithoutConsole(const std::vector<std::string>& args) const {
  return Spawn(args, "1992-09-20 12:00:00", {}, true);
}

Outcome Board::RunKilledAfter(long microseconds) const {
  return Spawn({}, "1992-09-20 12:00:00", {}, false, microseconds);
}

Outcome Board::Spawn(const std::vector<std::string>& args, const std::string& when,
                     const std::map<std::string, std::string>& env, bool closeStdout, long killAfter) const {
  // libfaketime sets the date, preloaded straight into the publisher: no
  // wrapper process stands between the test and the run it may kill. The
  // clock runs on from the moment given.
  std::vector<std::string> argv = {PITHYDAY_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  vars.erase("PITHYDAY_SITE");
  vars["TZ"] = "UTC";
  // libfaketime will not start without standard output; the date does not
  // matter to a run that cannot reach its console.
  if (!closeStdout) {
    vars["LD_PRELOAD"] = LIBFAKETIME;
    vars["FAKETIME"] = "@" + when;
  }
  // faketime preloads itself; a sanitizer build must not object to that.
  vars["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1";
  for (const auto& [k, v] : env) vars[k] = v;
  std::vector<std::string> entries;
  for (const auto& [k, v] : vars) entries.push_back(k + "=" + v);
  std::vector<char*> cenv;
  for (auto& e : entries) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  const std::string out = dir_ + "/../" + dir_.substr(dir_.rfind('/') + 1) + ".stdout";
  const std::string err = dir_ + "/../" + dir_.substr(dir_.rfind('/') + 1) + ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (closeStdout) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
  // A group of its own, so that a kill reaches the run and nothing else.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) throw std::runtime_error("cannot start pithyday");
  if (killAfter >= 0) {
    usleep(static_cast<useconds_t>(killAfter));
    kill(-pid, SIGKILL);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  if (killAfter >= 0) {
    // libfaketime keeps a shared-memory segment per process and removes it at
    // exit; a killed run cannot, so the test does.
    const std::string id = std::to_string(pid);
    std::remove(("/dev/shm/faketime_shm_" + id).c_str());
    std::remove(("/dev/shm/sem.faketime_sem_" + id).c_str());
  }
  Outcome outcome;
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  if (!closeStdout) outcome.console = slurp(out);
  outcome.screen = slurp(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return outcome;
}

ConfigRecord BoardConfig(char mode, std::int32_t lastQuote) {
  ConfigRecord record;
  record.SetDefaults();
  record.SetQuotePath("QUOTES.TXT");
  record.SetQuoteMode(std::string(1, mode));
  record.SetLastQuote(lastQuote);
  return record;
}

}  // namespace pithy::e2e
