// Run as root in a board that another user can write, the programs refuse
// before they read or write anything there: the links that user can put in
// place of the board's files would otherwise lead root's writes to any file
// of the system and its reads to any secret. The scratch user is nobody
// (65534), whose files these tests make with setpriv; no user is created.
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/publisher/run_publisher.h"

#ifndef PITHYSET_BIN
#error "PITHYSET_BIN must name the built pithyset"
#endif

extern char** environ;

namespace pithy::e2e {
namespace {

constexpr uid_t kNobody = 65534;

std::string NobodyName() {
  const passwd* entry = getpwuid(kNobody);
  return entry != nullptr ? entry->pw_name : std::to_string(kNobody);
}

// The one line of a refusal for the directory, owned by the user named.
std::string Refusal(const std::string& program, const std::string& dir, const std::string& owner,
                    const char* mode) {
  const bool root = owner == "root";
  return program + ": refusing to work as root in " + dir + " (owner " + owner + ", mode " + mode +
         "), which a user other than root can write: run as the board's user instead (the systemd unit, "
         "runuser -u " +
         (root ? "USER" : owner) + " --, or " + (root ? "that user's crontab" : "the crontab of " + owner) +
         ")\n";
}

// Runs a command as nobody, as the board's user would run it.
void AsNobody(const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  argv.insert(argv.end(), command.begin(), command.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "setpriv", nullptr, nullptr, cargv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command.front();
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) st.st_mode = 0;
  return st;
}

// A board of one target, WELCOME.SRC into WELCOME.BBS, that belongs to
// nobody.
void SetUpNobodysBoard(const Board& board) {
  ConfigRecord record = BoardConfig();
  record.SetIncludeDate("N");
  record.SetIncludeDayInfo("N");
  board.WriteConfig(record);
  board.Write("QUOTES.TXT", "Be kind.\r\n\r\n");
  board.Write("WELCOME.SRC", "top\r\n[QUOTE]\r\nend\r\n");
  board.Write("PITHYDAY.FIL", "WELCOME.SRC,WELCOME.BBS,[QUOTE],0\r\n");
  for (const auto& entry : std::filesystem::directory_iterator(board.dir())) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chown(board.dir().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(board.dir().c_str(), 0755), 0);
}

class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "these faults are root's: not run as root";
  }
};

// The three links of the trial: a destination linked to a set-user-ID
// program, a source linked to a secret, PITHYDAY.CFG linked to a file that
// does not exist yet. Root refuses each before it reads or writes anything.
TEST_F(RootTest, ABoardThatAnotherUserCanWriteIsRefused) {
  const test::ScratchDirectory system;  // root's own, 0700
  system.Write("victim", "#!/bin/sh\necho root\n");
  ASSERT_EQ(chmod(system.Path("victim").c_str(), 04755), 0);
  system.Write("shadow", "root:secret:19000:0:99999:7:::\n");
  ASSERT_EQ(chmod(system.Path("shadow").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string link;
    std::string target;
    std::string targetList;
  } cases[] = {
      {"destination", "WELCOME.BBS", system.Path("victim"), "WELCOME.SRC,WELCOME.BBS,[QUOTE],0\r\n"},
      {"source", "WELCOME.SRC", system.Path("shadow"), "WELCOME.SRC,COPY.BBS,[QUOTE],0\r\n"},
      {"configuration", "PITHYDAY.CFG", system.Path("nologin"), "WELCOME.SRC,WELCOME.BBS,[QUOTE],0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    SetUpNobodysBoard(board);
    board.Write("PITHYDAY.FIL", c.targetList);
    ASSERT_NO_FATAL_FAILURE(AsNobody({"rm", "-f", board.Path(c.link)}));
    ASSERT_NO_FATAL_FAILURE(AsNobody({"ln", "-s", c.target, board.Path(c.link)}));
    const std::string config = board.Exists("PITHYDAY.CFG") ? board.Read("PITHYDAY.CFG") : "";
    const Outcome out = board.Run({});
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.screen, Refusal("pithyday", board.dir(), NobodyName(), "0755"));
    EXPECT_EQ(out.console, "PITHYDAY 4.03 - quote of the day for your board\r\n");
    EXPECT_EQ(system.Read("victim"), "#!/bin/sh\necho root\n");
    EXPECT_EQ(StatOf(system.Path("victim")).st_mode & 07777, 04755u);
    EXPECT_FALSE(board.Exists("COPY.BBS"));
    EXPECT_FALSE(system.Exists("nologin"));
    if (c.link != "WELCOME.BBS") {
      EXPECT_FALSE(board.Exists("WELCOME.BBS"));
    }
    if (c.link != "PITHYDAY.CFG") {
      EXPECT_EQ(board.Read("PITHYDAY.CFG"), config) << "not advanced";
    }
  }
}

// The utility refuses the same board before its screen, and each command
// word that reads or writes in the board does too; the words that touch no
// file still answer.
TEST_F(RootTest, TheUtilityRefusesTheSameBoard) {
  Board board;
  SetUpNobodysBoard(board);
  const std::string config = board.Read("PITHYDAY.CFG");
  const std::vector<std::vector<std::string>> refused = {
      {}, {"show"}, {"set", "IncludeDate=Y"}, {"reindex"}, {"check"}};
  for (const auto& args : refused) {
    SCOPED_TRACE(args.empty() ? "the screen" : args.front());
    RunOptions options;
    options.program = PITHYSET_BIN;
    options.args = args;
    const Outcome out = board.RunWith(options);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.screen, Refusal("pithyset", board.dir(), NobodyName(), "0755"));
    EXPECT_EQ(out.console, "");
  }
  EXPECT_EQ(board.Read("PITHYDAY.CFG"), config);
  EXPECT_FALSE(board.Exists("ZZYZY.HAT"));
  RunOptions version;
  version.program = PITHYSET_BIN;
  version.args = {"--version"};
  EXPECT_EQ(board.RunWith(version).status, 0);
}

// A board of root's own, 0755, is trusted; a directory in it that another
// user can write is not, for a destination written there or reached through
// a link. Targets before the refusal are complete; a board that group or
// others may write is refused whoever owns it.
TEST_F(RootTest, EachDirectoryThatIsReadOrWrittenIsLookedAt) {
  {
    Board board;
    SetUpNobodysBoard(board);
    ASSERT_EQ(chown(board.dir().c_str(), 0, 0), 0);
    ASSERT_EQ(mkdir(board.Path("SCREENS").c_str(), 0755), 0);
    ASSERT_EQ(chown(board.Path("SCREENS").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(symlink("SCREENS/LINKED.BBS", board.Path("LINKED.BBS").c_str()), 0);
    for (const std::string destination : {"SCREENS/NEWS.BBS", "LINKED.BBS"}) {
      SCOPED_TRACE(destination);
      board.Write("PITHYDAY.FIL",
                  "WELCOME.SRC,WELCOME.BBS,[QUOTE],0\r\nWELCOME.SRC," + destination + ",[QUOTE],0\r\n");
      std::remove(board.Path("WELCOME.BBS").c_str());
      const Outcome out = board.Run({});
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.screen, Refusal("pithyday", board.Path("SCREENS"), NobodyName(), "0755"));
      EXPECT_TRUE(board.Exists("WELCOME.BBS")) << "the target before is complete";
      EXPECT_FALSE(board.Exists("SCREENS/NEWS.BBS"));
      EXPECT_FALSE(board.Exists("SCREENS/LINKED.BBS"));
    }
    board.Write("PITHYDAY.FIL", "WELCOME.SRC,WELCOME.BBS,[QUOTE],0\r\n");
    ASSERT_EQ(chmod(board.dir().c_str(), 0775), 0);
    const Outcome out = board.Run({});
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.screen, Refusal("pithyday", board.dir(), "root", "0775"));
    ASSERT_EQ(chmod(board.dir().c_str(), 0755), 0);
    EXPECT_EQ(board.Run({}).status, 0) << "the same board, as root's alone";
  }
}

// The fix the line gives: the same board run as its user publishes, and a
// destination with a set-user-ID bit loses it when it is replaced, whoever
// runs the publisher.
TEST_F(RootTest, TheBoardsUserPublishesAndNoSetUserBitIsCarried) {
  for (const bool asRoot : {false, true}) {
    SCOPED_TRACE(asRoot ? "as root in root's board" : "as the board's user");
    Board board;
    SetUpNobodysBoard(board);
    board.Write("WELCOME.BBS", "yesterday\r\n");
    ASSERT_EQ(chown(board.Path("WELCOME.BBS").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(board.Path("WELCOME.BBS").c_str(), 06755), 0);
    RunOptions options;
    if (asRoot) {
      ASSERT_EQ(chown(board.dir().c_str(), 0, 0), 0);
    } else {
      options.through = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const Outcome out = board.RunWith(options);
    EXPECT_EQ(out.status, 0) << out.screen;
    EXPECT_EQ(board.Read("WELCOME.BBS").substr(0, 15), "top\r\nBe kind.\r\n");
    const struct stat st = StatOf(board.Path("WELCOME.BBS"));
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_uid, kNobody);
  }
}

}  // namespace
}  // namespace pithy::e2e
