// Every file call of a three-target run on a real disk made to fail in turn,
// with each of three errors: whatever fails, every destination is as it was
// or complete (the complete ones first in the list), no temporary is left,
// and the run ends in the report of that fault. The publisher runs in this
// process, over the POSIX file system with an injector; its console and
// report go to files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fault_injector.h"
#include "publisher/run.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

using platform::FileCall;

const std::string kOld = "yesterday\r\n";
const std::string kComplete = "top\r\nBe kind.\r\n\r\nend\r\n";
const char* const kDestinations[] = {"D1.BBS", "D2.BBS", "D3.BBS"};

// Fails one call, the nth of its kind, and keeps the names of every call.
class Injector : public platform::FaultInjector {
 public:
  Injector(FileCall call, int nth, int err) : call_(call), nth_(nth), err_(err) {}
  int Before(FileCall call, const std::string& name) override {
    calls[call].push_back(name);
    if (call != call_ || static_cast<int>(calls[call].size()) != nth_) return 0;
    failed = name;
    return err_;
  }
  std::map<FileCall, std::vector<std::string>> calls;
  std::string failed;

 private:
  FileCall call_;
  int nth_;
  int err_;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Result {
  int status = -1;
  std::string console;
  std::string screen;
};

// The board of the table: three targets of one source; the first two
// destinations exist, the third does not.
class InjectedRun {
 public:
  InjectedRun() {
    ConfigRecord record;
    record.SetDefaults();
    record.SetQuotePath("QUOTES.TXT");
    record.SetIncludeDate("N");
    record.SetIncludeDayInfo("N");
    board_.Write("PITHYDAY.CFG", std::string(record.bytes.data(), record.bytes.size()));
    board_.Write("QUOTES.TXT", "Be kind.\r\n\r\n");
    board_.Write("A.TXT", "top\r\nMARK\r\nend\r\n");
    board_.Write("PITHYDAY.FIL", "A.TXT,D1.BBS,MARK\r\nA.TXT,D2.BBS,MARK\r\nA.TXT,D3.BBS,MARK\r\n");
    board_.Write("D1.BBS", kOld);
    board_.Write("D2.BBS", kOld);
  }

  // Runs the publisher in the board with standard input empty and standard
  // output and error caught in files.
  Result Run(platform::FaultInjector& injector) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved[3] = {dup(0), dup(1), dup(2)};
    const std::string out = board_.Path("../" + Name() + ".out");
    const std::string err = board_.Path("../" + Name() + ".err");
    Redirect(0, "/dev/null", O_RDONLY);
    Redirect(1, out, O_WRONLY | O_CREAT | O_TRUNC);
    Redirect(2, err, O_WRONLY | O_CREAT | O_TRUNC);
    char* const home = getcwd(nullptr, 0);
    Result result;
    if (chdir(board_.path().c_str()) == 0) {
      auto fs = platform::PosixFileSystemWith(injector);
      platform::FixedClock clock({1992, 9, 20, 43200});
      result.status = RunPublisher("", {}, *fs, clock, StandardError());
    }
    std::fflush(stderr);
    if (home != nullptr && chdir(home) != 0) result.status = -2;
    std::free(home);
    for (int fd = 0; fd < 3; ++fd) {
      dup2(saved[fd], fd);
      close(saved[fd]);
    }
    result.console = Slurp(out);
    result.screen = Slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
  }

  const test::ScratchDirectory& board() const { return board_; }

  // The names in the board that no run of it made on purpose.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(board_.path())) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') names.push_back(name);
    }
    return names;
  }

 private:
  std::string Name() const { return board_.path().substr(board_.path().rfind('/') + 1); }
  static void Redirect(int fd, const std::string& path, int flags) {
    const int opened = open(path.c_str(), flags | O_CLOEXEC, 0644);
    dup2(opened, fd);
    close(opened);
  }

  test::ScratchDirectory board_;
};

const char* CallName(FileCall call) {
  switch (call) {
    case FileCall::kOpen:
      return "open";
    case FileCall::kWrite:
      return "write";
    case FileCall::kFsync:
      return "fsync";
    case FileCall::kRename:
      return "rename";
    case FileCall::kFchown:
      return "fchown";
  }
  return "?";
}

TEST(FaultInjectionTest, EveryFailurePointOfAThreeTargetRun) {
  // A run in which nothing fails gives the calls to fail, one by one.
  Injector none(FileCall::kOpen, 0, 0);
  {
    InjectedRun run;
    const Result clean = run.Run(none);
    ASSERT_EQ(clean.status, 0) << clean.screen;
    for (const char* name : kDestinations) ASSERT_EQ(run.board().Read(name), kComplete) << name;
  }
  int points = 0;
  for (const auto& [call, names] : none.calls) {
    for (int nth = 1; nth <= static_cast<int>(names.size()); ++nth) {
      for (const int err : {ENOSPC, EIO, EACCES}) {
        SCOPED_TRACE(std::string(CallName(call)) + " #" + std::to_string(nth) + " (" + names[nth - 1] +
                     "): " + std::strerror(err));
        ++points;
        InjectedRun run;
        Injector injector(call, nth, err);
        const Result result = run.Run(injector);
        ASSERT_EQ(injector.failed, names[nth - 1]) << "the run makes the same calls every time";
        EXPECT_EQ(run.Temporaries(), std::vector<std::string>{}) << "no temporary left";
        // Destinations are old or complete, and only the first ones complete:
        // a destination is in place before the next target line is read.
        bool stillComplete = true;
        int complete = 0;
        for (const char* name : kDestinations) {
          const std::string bytes = run.board().Read(name);
          if (bytes == kComplete && stillComplete) {
            ++complete;
          } else if (name == std::string("D3.BBS")) {
            stillComplete = false;
            EXPECT_FALSE(run.board().Exists(name)) << "D3.BBS was new";
          } else {
            stillComplete = false;
            EXPECT_EQ(bytes, kOld) << name;
          }
        }
        const bool console = call == FileCall::kWrite && injector.failed == "CON";
        const bool temporary =
            call == FileCall::kOpen && injector.failed.find(".pithyday-") != std::string::npos;
        if (console) {
          // The console only shows what happens: publishing goes on.
          EXPECT_EQ(result.status, 0) << result.screen;
          EXPECT_EQ(result.screen, std::string("pithyday: warning: cannot write to the console: ") +
                                       std::strerror(err) + "\n");
          EXPECT_EQ(complete, 3);
        } else if (call == FileCall::kOpen && injector.failed == "." && err == EACCES) {
          // A board that cannot be opened to be locked is published without
          // the lock, after one warning.
          EXPECT_EQ(result.status, 0) << result.screen;
          EXPECT_EQ(result.screen, std::string("pithyday: warning: ") + kBoardUnlockedWarning + "\n");
          EXPECT_EQ(complete, 3);
        } else if (temporary && err == EACCES) {
          // No temporary may be made beside the destination: it is written
          // in place.
          EXPECT_EQ(result.status, 0) << result.screen;
          EXPECT_EQ(complete, 3);
        } else {
          EXPECT_EQ(result.status, 2);
          const std::string number =
              "Internal error number:  " + std::to_string(2 * FaultCodeOfErrno(err) - 1) + " \n";
          EXPECT_NE(result.screen.find(number), std::string::npos) << result.screen;
          // The targets before the one under way when the call failed are
          // complete; that one and those after it are not.
          const auto& opens = injector.calls[FileCall::kOpen];
          const int begun = static_cast<int>(std::count(opens.begin(), opens.end(), "A.TXT"));
          EXPECT_EQ(complete, std::max(0, begun - 1));
        }
      }
    }
  }
  // open, write, fsync, rename and fchown were all reached.
  EXPECT_EQ(none.calls.size(), 5u);
  std::cout << points << " failure points\n";
}

}  // namespace
}  // namespace pithy
