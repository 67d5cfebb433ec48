// What replacing a destination means for the files it can name: devices,
// FIFOs, sockets and dangling links are never renamed over; owners stay;
// a directory the publisher cannot write to gets its file written in place;
// temporaries of killed runs go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>

#include "tests/publisher/run_publisher.h"

namespace pithy::e2e {
namespace {

const std::string kComplete = "top\r\nBe kind.\r\n\r\nend\r\n";

// A board whose one target writes the destination named.
void SetUpBoard(const Board& board, const std::string& destination) {
  ConfigRecord record = BoardConfig();
  record.SetIncludeDate("N");
  record.SetIncludeDayInfo("N");
  board.WriteConfig(record);
  board.Write("QUOTES.TXT", "Be kind.\r\n\r\n");
  board.Write("A.TXT", "top\r\nMARK\r\nend\r\n");
  board.Write("PITHYDAY.FIL", "A.TXT," + destination + ",MARK\r\n");
}

struct stat LinkStat(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) st.st_mode = 0;
  return st;
}

std::string Description(const std::string& screen) {
  const auto at = screen.find("Error description:");
  if (at == std::string::npos) return {};
  return screen.substr(at + 18, screen.find('\n', at) - at - 18);
}

// Users the tests run the publisher as when they are root; none of them
// needs to exist.
constexpr uid_t kUser = 23456;
constexpr gid_t kUserGroup = 23456;
constexpr uid_t kOtherUser = 45678;
constexpr gid_t kSharedGroup = 34567;

// The command that drops root to the test user, with the supplementary
// groups given.
std::vector<std::string> AsUser(const std::string& groups) {
  std::vector<std::string> command = {"setpriv", "--reuid=" + std::to_string(kUser),
                                      "--regid=" + std::to_string(kUserGroup)};
  command.push_back(groups.empty() ? "--clear-groups" : "--groups=" + groups);
  return command;
}

// The whole board belongs to the test user.
void GiveBoardToUser(const Board& board) {
  ASSERT_EQ(chown(board.dir().c_str(), kUser, kUserGroup), 0);
  for (const auto& entry : std::filesystem::directory_iterator(board.dir())) {
    ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUserGroup), 0);
  }
}

TEST(ReplacementTest, FilesThatAreNotRegularAreNeverRenamedOver) {
  const struct {
    const char* name;
    std::function<bool(const Board&)> make;  // false: cannot be made here
    int status;
    std::string description;
    std::function<void(const Board&)> check;
  } cases[] = {
      {"character device",
       [](const Board& b) { return mknod(b.Path("NULL.BBS").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       0, "",
       [](const Board& b) {
         const struct stat st = LinkStat(b.Path("NULL.BBS"));
         EXPECT_TRUE(S_ISCHR(st.st_mode));
         EXPECT_EQ(st.st_rdev, makedev(1, 3));
       }},
      {"FIFO that nobody reads", [](const Board& b) { return mkfifo(b.Path("NULL.BBS").c_str(), 0666) == 0; },
       2, "Destination NULL.BBS is a FIFO that no program is reading",
       [](const Board& b) { EXPECT_TRUE(S_ISFIFO(LinkStat(b.Path("NULL.BBS")).st_mode)); }},
      {"socket",
       [](const Board& b) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         b.Path("NULL.BBS").copy(address.sun_path, sizeof address.sun_path - 1);
         const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return bound;
       },
       2, "Destination NULL.BBS is a socket, which cannot be written",
       [](const Board& b) { EXPECT_TRUE(S_ISSOCK(LinkStat(b.Path("NULL.BBS")).st_mode)); }},
      {"dangling symbolic link",
       [](const Board& b) { return symlink("GONE/TODAY.BBS", b.Path("NULL.BBS").c_str()) == 0; }, 2,
       "Destination NULL.BBS is a symbolic link to GONE/TODAY.BBS, which does not exist",
       [](const Board& b) {
         EXPECT_TRUE(S_ISLNK(LinkStat(b.Path("NULL.BBS")).st_mode));
         EXPECT_FALSE(b.Exists("GONE"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    SetUpBoard(board, "NULL.BBS");
    if (!c.make(board)) {
      // Devices can only be made by root, and not in every container.
      if (errno == EPERM) {
        std::cout << c.name << ": not allowed here, not tried\n";
      } else {
        ADD_FAILURE() << "cannot make the file here: " << std::strerror(errno);
      }
      continue;
    }
    const Outcome out = board.Run({});
    EXPECT_EQ(out.status, c.status) << out.screen;
    if (c.status == 2) {
      EXPECT_EQ(Description(out.screen), c.description) << out.screen;
    }
    c.check(board);
    EXPECT_EQ(board.NamesStartingWith("."), std::vector<std::string>{}) << "no temporary left";
  }
}

// A FIFO that a program reads gets the copy, as a plain copy would give it.
TEST(ReplacementTest, AFifoWithAReaderGetsTheCopy) {
  Board board;
  SetUpBoard(board, "PIPE.BBS");
  ASSERT_EQ(mkfifo(board.Path("PIPE.BBS").c_str(), 0666), 0);
  const int reader = open(board.Path("PIPE.BBS").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Outcome out = board.Run({});
  EXPECT_EQ(out.status, 0) << out.screen;
  std::string got(4096, '\0');
  const ssize_t n = read(reader, got.data(), got.size());
  close(reader);
  got.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  EXPECT_EQ(got, kComplete);
  EXPECT_TRUE(S_ISFIFO(LinkStat(board.Path("PIPE.BBS")).st_mode));
}

// A FIFO whose reader holds it open and never reads takes 64 KB and then
// nothing: the run gives up 30 seconds after the last byte went, in place of
// waiting for ever. The test ends the run itself after 90 seconds.
TEST(ReplacementTest, AFifoWhoseReaderNeverReadsEndsTheRun) {
  Board board;
  SetUpBoard(board, "PIPE.BBS");
  std::string source = "MARK\r\n";
  while (source.size() < (256 << 10)) source += std::string(78, 'x') + "\r\n";
  board.Write("A.TXT", source);
  board.Write("PITHYDAY.FIL", "A.TXT,PIPE.BBS,MARK\r\nA.TXT,AFTER.BBS,MARK\r\n");
  ASSERT_EQ(mkfifo(board.Path("PIPE.BBS").c_str(), 0666), 0);
  const int reader = open(board.Path("PIPE.BBS").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto start = std::chrono::steady_clock::now();
  const Outcome out = board.RunWithin({}, std::chrono::seconds(90));
  const auto took = std::chrono::steady_clock::now() - start;
  close(reader);
  EXPECT_EQ(out.signal, 0) << "the run did not end by itself";
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.screen.substr(0, out.screen.find('\n')),
            "pithyday: Destination PIPE.BBS took no data for 30 seconds: nothing is reading it");
  EXPECT_NE(out.screen.find("Internal error number:  47 "), std::string::npos) << out.screen;
  EXPECT_EQ(Description(out.screen),
            "Destination PIPE.BBS took no data for 30 seconds: nothing is reading it");
  EXPECT_GE(took, std::chrono::seconds(29)) << "a reader gets 30 seconds";
  EXPECT_FALSE(board.Exists("AFTER.BBS"));
  EXPECT_TRUE(S_ISFIFO(LinkStat(board.Path("PIPE.BBS")).st_mode));
}

// Replacement keeps the owner and the group where the publisher may: root
// keeps both; another user keeps the group when it belongs to it, and goes on
// without when it does not.
TEST(ReplacementTest, OwnerAndGroupAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  {
    Board board;
    SetUpBoard(board, "D.BBS");
    board.Write("D.BBS", "yesterday\r\n");
    ASSERT_EQ(chown(board.Path("D.BBS").c_str(), 12345, 12345), 0);
    ASSERT_EQ(chmod(board.Path("D.BBS").c_str(), 0640), 0);
    const Outcome out = board.Run({});
    EXPECT_EQ(out.status, 0) << out.screen;
    EXPECT_EQ(board.Read("D.BBS"), kComplete);
    const struct stat st = LinkStat(board.Path("D.BBS"));
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 12345u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
  {
    Board board;
    SetUpBoard(board, "SHARED.BBS");
    board.Write("PITHYDAY.FIL", "A.TXT,SHARED.BBS,MARK\r\nA.TXT,FOREIGN.BBS,MARK\r\n");
    board.Write("SHARED.BBS", "yesterday\r\n");
    board.Write("FOREIGN.BBS", "yesterday\r\n");
    GiveBoardToUser(board);
    ASSERT_EQ(chown(board.Path("SHARED.BBS").c_str(), kOtherUser, kSharedGroup), 0);
    ASSERT_EQ(chmod(board.Path("SHARED.BBS").c_str(), 0664), 0);
    ASSERT_EQ(chown(board.Path("FOREIGN.BBS").c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(chmod(board.Path("FOREIGN.BBS").c_str(), 0644), 0);
    RunOptions options;
    options.through = AsUser(std::to_string(kSharedGroup));
    const Outcome out = board.RunWith(options);
    EXPECT_EQ(out.status, 0) << out.screen;
    EXPECT_EQ(board.Read("SHARED.BBS"), kComplete);
    EXPECT_EQ(board.Read("FOREIGN.BBS"), kComplete);
    struct stat st = LinkStat(board.Path("SHARED.BBS"));
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kSharedGroup) << "the group is kept";
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    st = LinkStat(board.Path("FOREIGN.BBS"));
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kUserGroup) << "a group the user is not in cannot be kept";
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
}

// A destination in a directory the publisher may not write, in a file it may
// write, is written in place; a new file there cannot be made.
TEST(ReplacementTest, UnwritableDirectoryWritesTheFileInPlace) {
  Board board;
  SetUpBoard(board, "RO/D.BBS");
  std::filesystem::create_directory(board.Path("RO"));
  board.Write("RO/D.BBS", "yesterday\r\n");
  RunOptions options;
  if (geteuid() == 0) {
    // Root may write anywhere: the run drops to a user who owns the board
    // and the file but not the directory.
    GiveBoardToUser(board);
    ASSERT_EQ(chown(board.Path("RO").c_str(), 0, 0), 0);
    ASSERT_EQ(chown(board.Path("RO/D.BBS").c_str(), kUser, kUserGroup), 0);
    options.through = AsUser("");
  }
  ASSERT_EQ(chmod(board.Path("RO").c_str(), 0555), 0);
  const ino_t inode = LinkStat(board.Path("RO/D.BBS")).st_ino;
  Outcome out = board.RunWith(options);
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(board.Read("RO/D.BBS"), kComplete);
  EXPECT_EQ(LinkStat(board.Path("RO/D.BBS")).st_ino, inode) << "written in place, not replaced";

  board.Write("PITHYDAY.FIL", "A.TXT,RO/NEW.BBS,MARK\r\n");
  out = board.RunWith(options);
  EXPECT_EQ(out.status, 2);
  EXPECT_NE(out.screen.find("Internal error number:  139 "), std::string::npos) << out.screen;
  EXPECT_NE(out.screen.find(" LOC: 7B "), std::string::npos) << out.screen;
  EXPECT_FALSE(board.Exists("RO/NEW.BBS"));
  chmod(board.Path("RO").c_str(), 0755);
}

// Temporaries are named for the program and the destination; those of the
// run's destinations that no running publisher holds are removed.
TEST(ReplacementTest, StaleTemporariesOfADestinationAreRemoved) {
  Board board;
  SetUpBoard(board, "D.BBS");
  const std::vector<std::string> kept = {
      ".D.BBS.abc123",               // not named by this program
      ".pithyday-D.BBS.BAK.abcdef",  // another destination's
      ".pithyday-D.BBS.held42",      // held by a running publisher
      ".pithyday-OTHER.BBS.abc123",  // another destination's
  };
  for (const auto& name : kept) board.Write(name, "part");
  board.Write(".pithyday-D.BBS.abc123", "part of a killed run");
  const int held = open(board.Path(".pithyday-D.BBS.held42").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const Outcome out = board.Run({});
  close(held);
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(board.Read("D.BBS"), kComplete);
  EXPECT_EQ(board.NamesStartingWith("."), kept);
}

// A directory is looked through once in a run: what that finds serves every
// destination of the directory, the later ones and those in another
// directory between them included.
TEST(ReplacementTest, StaleTemporariesOfLaterDestinationsOfADirectoryAreRemoved) {
  Board board;
  SetUpBoard(board, "D.BBS");
  ASSERT_TRUE(std::filesystem::create_directory(board.Path("SUB")));
  board.Write("PITHYDAY.FIL",
              "A.TXT,D.BBS,MARK\r\nA.TXT,SUB/E.BBS,MARK\r\nA.TXT,F.BBS,MARK\r\nA.TXT,SUB/G.BBS,MARK\r\n");
  for (const char* killed :
       {".pithyday-F.BBS.abc123", "SUB/.pithyday-G.BBS.abc123", "SUB/.pithyday-E.BBS.abc123"}) {
    board.Write(killed, "part of a killed run");
  }
  // Of a destination that is not in the list.
  board.Write(".pithyday-H.BBS.abc123", "part");
  board.Write("SUB/.pithyday-H.BBS.abc123", "part");
  const Outcome out = board.Run({});
  EXPECT_EQ(out.status, 0) << out.screen;
  for (const char* destination : {"D.BBS", "SUB/E.BBS", "F.BBS", "SUB/G.BBS"}) {
    EXPECT_EQ(board.Read(destination), kComplete) << destination;
  }
  EXPECT_EQ(board.NamesStartingWith("."), std::vector<std::string>{".pithyday-H.BBS.abc123"});
  EXPECT_EQ(board.NamesStartingWith(".", "SUB"), std::vector<std::string>{".pithyday-H.BBS.abc123"});
}

}  // namespace
}  // namespace pithy::e2e
