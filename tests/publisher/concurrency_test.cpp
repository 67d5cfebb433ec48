// One publisher at a time in a board: a second run waits for the first, so
// that two runs give exactly what they give one after the other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "tests/publisher/run_publisher.h"

extern char** environ;

namespace pithy::e2e {
namespace {

constexpr int kTargets = 60;
const std::string kBannerLine = "PITHYDAY 4.03 - quote of the day for your board\r\n";

std::string Quote(int number) { return "Quote " + std::to_string(number) + " of the collection."; }
std::string Destination(int i) {
  std::string name = "D";
  name += std::to_string(i);
  name += ".BBS";
  return name;
}
std::string Published(int quote) { return "top\r\n" + Quote(quote) + "\r\n\r\nend\r\n"; }

void SetUpBoard(const Board& board, std::int32_t lastQuote) {
  ConfigRecord record = BoardConfig('S', lastQuote);
  record.SetIncludeDate("N");
  record.SetIncludeDayInfo("N");
  board.WriteConfig(record);
  std::string quotes;
  for (int q = 1; q <= 9; ++q) quotes += Quote(q) + "\r\n\r\n";
  board.Write("QUOTES.TXT", quotes);
  board.Write("A.TXT", "top\r\nMARK\r\nend\r\n");
  std::string targets;
  for (int i = 0; i < kTargets; ++i) targets += "A.TXT," + Destination(i) + ",MARK\r\n";
  board.Write("PITHYDAY.FIL", targets);
}

// Pairs of runs started together. PITHY_CONCURRENT_PAIRS sets how many (for a
// longer trial by hand); the result of every pair must be the second quote
// everywhere.
TEST(ConcurrencyTest, TwoRunsStartedTogetherFollowEachOther) {
  const char* wanted = std::getenv("PITHY_CONCURRENT_PAIRS");
  const int pairs = wanted != nullptr ? std::atoi(wanted) : 10;
  int mixed = 0;
  int firstEverywhere = 0;
  for (int pair = 0; pair < pairs; ++pair) {
    Board board;
    const std::int32_t last = pair % 5;
    SetUpBoard(board, last);
    const StartedRun one = board.Start(RunOptions{});
    const StartedRun two = board.Start(RunOptions{});
    const Outcome first = board.Wait(one);
    const Outcome second = board.Wait(two);
    EXPECT_EQ(first.status, 0) << first.screen;
    EXPECT_EQ(second.status, 0) << second.screen;
    EXPECT_EQ(board.ReadConfig().LastQuote(), last + 2);
    int secondQuote = 0;
    int firstQuote = 0;
    for (int i = 0; i < kTargets; ++i) {
      const std::string bytes = board.Read(Destination(i));
      if (bytes == Published(last + 2)) {
        ++secondQuote;
      } else if (bytes == Published(last + 1)) {
        ++firstQuote;
      } else {
        ADD_FAILURE() << "pair " << pair << ", " << Destination(i) << ": " << bytes;
      }
    }
    if (firstQuote == kTargets) ++firstEverywhere;
    if (firstQuote > 0 && secondQuote > 0) ++mixed;
  }
  std::cout << pairs << " pairs: " << mixed << " mixed, " << firstEverywhere
            << " with the first quote everywhere\n";
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(firstEverywhere, 0);
}

// Holds a board with flock(1), as a sysop's script might, until killed.
class FlockHolder {
 public:
  FlockHolder(const std::string& file, const char* seconds) {
    std::vector<std::string> argv = {"flock", file, "sleep", seconds};
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&pid_, "flock", nullptr, &attributes, cargv.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    // Wait until the lock is taken.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    while (pid_ > 0 && fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      flock(fd, LOCK_UN);
      usleep(10000);
    }
    if (fd >= 0) close(fd);
  }
  ~FlockHolder() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// The board stays held while PITHYDAY.CFG is replaced under the run that
// holds it, as `pithyset set` replaces it.
TEST(ConcurrencyTest, ABoardHeldTooLongStopsTheRun) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "PITHYDAY.CFG replaced meanwhile" : "PITHYDAY.CFG as it was");
    Board board;
    SetUpBoard(board, 3);
    FlockHolder holder(board.dir(), "60");
    ASSERT_TRUE(holder.started());
    if (replaced) {
      board.Write("NEW.CFG", board.Read("PITHYDAY.CFG"));
      ASSERT_EQ(std::rename(board.Path("NEW.CFG").c_str(), board.Path("PITHYDAY.CFG").c_str()), 0);
    }
    const std::string config = board.Read("PITHYDAY.CFG");
    RunOptions options;
    options.env.emplace("PITHYDAY_LOCK_WAIT", "1");
    const Outcome out = board.RunWith(options);
    EXPECT_EQ(out.status, 1) << out.screen;
    EXPECT_EQ(out.console, kBannerLine + "Another PITHYDAY is running in this directory! Terminating!\r\n");
    EXPECT_EQ(board.Read("PITHYDAY.CFG"), config);
    EXPECT_FALSE(board.Exists(Destination(0)));
  }
}

TEST(ConcurrencyTest, ARunWaitsForTheBoardToBeFree) {
  Board board;
  SetUpBoard(board, 3);
  FlockHolder holder(board.dir(), "0.3");
  ASSERT_TRUE(holder.started());
  RunOptions options;
  options.env["PITHYDAY_LOCK_WAIT"] = "30";
  const Outcome out = board.RunWith(options);
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(board.ReadConfig().LastQuote(), 4);
  EXPECT_EQ(board.Read(Destination(kTargets - 1)), Published(4));
}

// pithyset's set and reindex started while a publisher runs wait for it,
// and the publisher started while they run waits for them: neither ends in
// a fault on PITHYDAY.CFG, and every run publishes.
TEST(ConcurrencyTest, CommandWordsAndThePublisherFollowEachOther) {
  for (const std::string word : {"set", "reindex"}) {
    int faults = 0;
    for (int pair = 0; pair < 25; ++pair) {
      SCOPED_TRACE(word + " " + std::to_string(pair));
      Board board;
      SetUpBoard(board, 3);
      RunOptions publisher;
      RunOptions pithyset;
      pithyset.program = PITHYSET_BIN;
      pithyset.args = word == "set" ? std::vector<std::string>{"set", "IncludeCalendar=Y"}
                                    : std::vector<std::string>{"reindex"};
      const StartedRun first = board.Start(pair % 2 == 0 ? publisher : pithyset);
      const StartedRun second = board.Start(pair % 2 == 0 ? pithyset : publisher);
      const Outcome a = board.Wait(first);
      const Outcome b = board.Wait(second);
      const Outcome& run = pair % 2 == 0 ? a : b;
      const Outcome& set = pair % 2 == 0 ? b : a;
      EXPECT_EQ(run.status, 0) << run.screen;
      EXPECT_EQ(set.status, 0) << set.screen;
      faults += run.status == 2 ? 1 : 0;
      EXPECT_EQ(board.ReadConfig().LastQuote(), 4);
      EXPECT_EQ(board.Read(Destination(kTargets - 1)), Published(4));
    }
    EXPECT_EQ(faults, 0) << word;
  }
}

// A word that finds the board still held after PITHYDAY_LOCK_WAIT seconds
// says so in one line and changes nothing; one that the board is let go for
// within the wait does its work.
TEST(ConcurrencyTest, ACommandWordWaitsForTheBoard) {
  for (const std::string word : {"set", "reindex"}) {
    SCOPED_TRACE(word);
    Board board;
    SetUpBoard(board, 3);
    const std::string config = board.Read("PITHYDAY.CFG");
    RunOptions options;
    options.program = PITHYSET_BIN;
    options.args =
        word == "set" ? std::vector<std::string>{"set", "LastQuote=0"} : std::vector<std::string>{"reindex"};
    options.env["PITHYDAY_LOCK_WAIT"] = "1";
    {
      FlockHolder holder(board.dir(), "60");
      ASSERT_TRUE(holder.started());
      const Outcome out = board.RunWith(options);
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.screen, "pithyset: " + word +
                                ": another pithyday or pithyset was still at work in this directory after 1 "
                                "seconds (PITHYDAY_LOCK_WAIT): nothing was changed\n");
      EXPECT_EQ(out.console, "");
      EXPECT_EQ(board.Read("PITHYDAY.CFG"), config);
    }
    FlockHolder briefly(board.dir(), "0.3");
    ASSERT_TRUE(briefly.started());
    options.env["PITHYDAY_LOCK_WAIT"] = "30";
    const Outcome out = board.RunWith(options);
    EXPECT_EQ(out.status, 0) << out.screen;
    EXPECT_NE(board.Read("PITHYDAY.CFG"), config);
  }
}

// A board that its user may enter and write but not read (mode 0333) cannot
// be locked: the publisher and the words work without the lock, after one
// warning, where the publisher ended in fault 70.
TEST(ConcurrencyTest, ABoardThatCannotBeReadIsWorkedWithoutTheLock) {
  Board board;
  SetUpBoard(board, 3);
  RunOptions publisher;
  if (geteuid() == 0) {
    // Root reads any directory: the board's user does the runs.
    ASSERT_EQ(chown(board.dir().c_str(), 65534, 65534), 0);
    for (const char* name : {"PITHYDAY.CFG", "PITHYDAY.FIL", "QUOTES.TXT", "A.TXT"}) {
      ASSERT_EQ(chown(board.Path(name).c_str(), 65534, 65534), 0);
    }
    publisher.through = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  ASSERT_EQ(chmod(board.dir().c_str(), 0333), 0);
  const std::string warning =
      "warning: the board directory cannot be read, so it is not locked: programs that change the board at "
      "the same time are not kept apart\n";
  const Outcome out = board.RunWith(publisher);
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(out.screen, "pithyday: " + warning);
  EXPECT_EQ(board.Read(Destination(0)), Published(4));
  RunOptions set = publisher;
  set.program = PITHYSET_BIN;
  set.args = {"set", "LastQuote=0"};
  const Outcome word = board.RunWith(set);
  EXPECT_EQ(word.status, 0) << word.screen;
  EXPECT_EQ(word.screen, "pithyset: " + warning);
  ASSERT_EQ(chmod(board.dir().c_str(), 0755), 0);
  EXPECT_EQ(board.ReadConfig().LastQuote(), 0);
}

}  // namespace
}  // namespace pithy::e2e
