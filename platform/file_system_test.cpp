#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/fault.h"
#include "platform/fault_injector.h"
#include "tests/support/test_support.h"

namespace {
// Allocations left before one fails with std::bad_alloc; -1: none fails.
long allocationsLeft = -1;
}  // namespace

// The whole test program allocates through here, so that a test can make
// any one allocation of the code it calls fail.
void* operator new(std::size_t size) {
  if (allocationsLeft == 0) {
    allocationsLeft = -1;
    throw std::bad_alloc();
  }
  if (allocationsLeft > 0) --allocationsLeft;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace platform {
namespace {

using pithy::test::FaultOf;
namespace fs = std::filesystem;

// How many descriptors the process has open.
std::size_t OpenDescriptors() {
  DIR* fds = opendir("/proc/self/fd");
  std::size_t count = 0;
  while (readdir(fds) != nullptr) ++count;
  closedir(fds);
  return count;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  FileSystem& fs_ = PosixFileSystem();
  pithy::test::ScratchDirectory scratch_;
  const std::string& dir_ = scratch_.path();
};

TEST_F(PosixFileSystemTest, OpenFailuresMapToFaultCodes) {
  EXPECT_EQ(FaultOf([&] { fs_.Open(Path("missing"), Access::kInput); }), kFileNotFound);
  EXPECT_EQ(FaultOf([&] { fs_.Open(Path("nodir/file"), Access::kInput); }), kPathNotFound);
  EXPECT_EQ(FaultOf([&] { fs_.Open(Path("nodir/file"), Access::kReplace); }), kPathNotFound);
  EXPECT_EQ(FaultOf([&] { fs_.Open(dir_, Access::kInput); }), kPathFileAccessError);
}

// A program holding the file deny-write keeps writers out, and a deny-write
// open fails while a writer has it; readers pass either way.
TEST_F(PosixFileSystemTest, DenyWriteSharing) {
  const std::string cfg = Path("PITHYDAY.CFG");
  {
    auto publisher = fs_.Open(cfg, Access::kRecord, Sharing::kDenyWrite);
    EXPECT_EQ(FaultOf([&] { fs_.Open(cfg, Access::kRecord); }), kPermissionDenied);
    EXPECT_EQ(FaultOf([&] { fs_.Open(cfg, Access::kRecord, Sharing::kDenyWrite); }), kPermissionDenied);
    EXPECT_NO_THROW(fs_.Open(cfg, Access::kInput));
  }
  {
    auto utility = fs_.Open(cfg, Access::kRecord);
    EXPECT_EQ(FaultOf([&] { fs_.Open(cfg, Access::kRecord, Sharing::kDenyWrite); }), kPermissionDenied);
    EXPECT_EQ(FaultOf([&] { fs_.Open(cfg, Access::kInput, Sharing::kDenyWrite); }), kPermissionDenied);
  }
  EXPECT_NO_THROW(fs_.Open(cfg, Access::kRecord, Sharing::kDenyWrite)) << "released on close";
}

TEST_F(PosixFileSystemTest, ReplacementIsAtomicAndKeepsPermissionBits) {
  const std::string dest = Path("dest");
  { std::ofstream(dest) << "old"; }
  chmod(dest.c_str(), 0640);
  auto file = fs_.Open(dest, Access::kReplace);
  file->Write("new", 3);
  EXPECT_EQ(Contents(dest), "old");
  file->Commit();
  EXPECT_EQ(Contents(dest), "new");
  struct stat st {};
  stat(dest.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  auto abandoned = fs_.Open(dest, Access::kReplace);
  abandoned->Write("partial", 7);
  abandoned->Abandon();
  EXPECT_EQ(Contents(dest), "new");
  EXPECT_EQ(std::system(("test $(ls -A " + dir_ + " | wc -l) -eq 1").c_str()), 0) << "no temporary left";
}

// A destination whose name fills a directory entry still gets a temporary:
// its name is shortened in the temporary's.
TEST_F(PosixFileSystemTest, ReplacementOfTheLongestName) {
  const std::string dest = Path(std::string(255, 'N'));
  auto file = fs_.Open(dest, Access::kReplace);
  file->Write("new", 3);
  file->Commit();
  EXPECT_EQ(Contents(dest), "new");
}

TEST_F(PosixFileSystemTest, ReplacementThroughASymbolicLinkKeepsTheLink) {
  const std::string target = Path("target");
  { std::ofstream(target) << "old"; }
  ASSERT_EQ(symlink("target", Path("link").c_str()), 0);
  auto file = fs_.Open(Path("link"), Access::kReplace);
  file->Write("new", 3);
  file->Commit();
  struct stat st {};
  ASSERT_EQ(lstat(Path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Contents(target), "new");
}

// The check a dry run makes of a destination meets the fault the replacement
// itself meets, or none when it would go ahead, and makes, empties and
// removes nothing on the way.
TEST_F(PosixFileSystemTest, CheckReplaceableAgreesWithTheReplacement) {
  ASSERT_EQ(mkdir(Path("dir").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("shut").c_str(), 0755), 0);
  { std::ofstream(Path("old")) << "old"; }
  { std::ofstream(Path("shut/old")) << "old"; }
  ASSERT_EQ(symlink("old", Path("link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  ASSERT_EQ(chmod(Path("shut").c_str(), 0555), 0);
  const char* names[] = {"new",       "old",     "link",     "dangling", "dir",
                         "nodir/new", "old/new", "shut/old", "shut/new"};
  for (const char* name : names) {
    const std::string path = Path(name);
    const std::vector<std::string> before = fs_.ListDirectory(dir_);
    const std::string shutBefore = Contents(Path("shut/old"));
    const int checked = FaultOf([&] { fs_.CheckReplaceable(path); });
    EXPECT_EQ(fs_.ListDirectory(dir_), before) << name;
    EXPECT_EQ(Contents(Path("shut/old")), shutBefore) << name;
    EXPECT_EQ(Contents(Path("old")), "old") << name;
    const int opened = FaultOf([&] { fs_.Open(path, Access::kReplace)->Abandon(); });
    EXPECT_EQ(checked, opened) << name;
  }
  EXPECT_EQ(FaultOf([&] { fs_.CheckReplaceable("CON"); }), 0);
  ASSERT_EQ(chmod(Path("shut").c_str(), 0755), 0);
}

// The exclusive lock keeps a second taker out, and nothing else: the
// sharing opens of the configuration utility and the publisher go on. A
// directory can be locked too.
TEST_F(PosixFileSystemTest, ExclusiveLockIsApartFromSharing) {
  using State = ExclusiveLock::State;
  const std::string cfg = Path("PITHYDAY.CFG");
  EXPECT_EQ(fs_.LockExclusive(cfg, std::chrono::milliseconds(0)).state, State::kNoFile);
  { std::ofstream(cfg) << "x"; }
  {
    ExclusiveLock first = fs_.LockExclusive(cfg, std::chrono::milliseconds(0));
    ASSERT_EQ(first.state, State::kTaken);
    EXPECT_EQ(fs_.LockExclusive(cfg, std::chrono::milliseconds(120)).state, State::kBusy);
    EXPECT_NO_THROW(fs_.Open(cfg, Access::kRecord));
    EXPECT_NO_THROW(fs_.Open(cfg, Access::kRecord, Sharing::kDenyWrite));
  }
  EXPECT_EQ(fs_.LockExclusive(cfg, std::chrono::milliseconds(0)).state, State::kTaken)
      << "released with the object";
  const ExclusiveLock directory = fs_.LockExclusive(dir_, std::chrono::milliseconds(0));
  EXPECT_EQ(directory.state, State::kTaken);
  EXPECT_EQ(fs_.LockExclusive(dir_ + "/.", std::chrono::milliseconds(0)).state, State::kBusy);
}

TEST_F(PosixFileSystemTest, SameFileThroughLinks) {
  const std::string source = Path("src");
  { std::ofstream(source) << "x"; }
  ASSERT_EQ(symlink(source.c_str(), Path("sym").c_str()), 0);
  ASSERT_EQ(link(source.c_str(), Path("hard").c_str()), 0);
  auto file = fs_.Open(source, Access::kInput);
  EXPECT_TRUE(file->SameFileAs(Path("sym")));
  EXPECT_TRUE(file->SameFileAs(Path("hard")));
  EXPECT_TRUE(file->SameFileAs(dir_ + "/./src"));
  EXPECT_FALSE(file->SameFileAs(Path("other")));
}

// A file cut short while it is read ends in kDeviceIoError, wherever the cut
// falls: ahead of the reading, which then meets the new end early, or behind
// it. A file that grew, and a device whose size says nothing, end as usual.
TEST_F(PosixFileSystemTest, AFileCutShortUnderTheReadingIsFault57AtItsEnd) {
  const std::size_t size = 100000;
  const struct {
    const char* name;
    off_t cut;  // -1: the file grows instead
  } cases[] = {{"cut ahead", 70000}, {"cut behind", 1000}, {"emptied", 0}, {"grown", -1}};
  for (const auto& c : cases) {
    { std::ofstream(Path("f"), std::ios::binary) << std::string(size, 'q'); }
    auto file = fs_.Open(Path("f"), Access::kInput);
    char buffer[4096];
    std::size_t got = 0;
    while (got < 5000) got += file->Read(buffer, sizeof buffer);
    if (c.cut >= 0) {
      ASSERT_EQ(truncate(Path("f").c_str(), c.cut), 0);
    } else {
      std::ofstream(Path("f"), std::ios::binary | std::ios::app) << "more";
    }
    const int code = FaultOf([&] {
      while (const std::size_t n = file->Read(buffer, sizeof buffer)) got += n;
    });
    EXPECT_EQ(code, c.cut >= 0 ? kDeviceIoError : 0) << c.name;
    if (c.cut < 0) {
      EXPECT_EQ(got, size + 4) << c.name;
    }
  }
  auto device = fs_.Open("/dev/null", Access::kInput);
  char byte;
  EXPECT_EQ(device->Read(&byte, 1), 0u);
}

// The description a fault is given by, or the fault table's words.
template <typename Action>
std::string DescriptionOf(Action&& action) {
  try {
    action();
  } catch (const pithy::Fault& fault) {
    return fault.description();
  }
  return "(no fault)";
}

// What is read as one of the board's files must be a regular file or
// /dev/null; a FIFO is refused at once, without waiting for a writer.
TEST_F(PosixFileSystemTest, InputsThatAreNotRegularFilesAreRefused) {
  ASSERT_EQ(mkfifo(Path("FIFO").c_str(), 0666), 0);
  ASSERT_EQ(symlink("FIFO", Path("LINK").c_str()), 0);
  std::ofstream(Path("FILE")) << "bytes";
  const struct {
    std::string name;
    std::string refusal;  // empty: opened
  } cases[] = {
      {Path("FIFO"), Path("FIFO") + " is not a regular file (a FIFO)"},
      {Path("LINK"), Path("LINK") + " is not a regular file (a FIFO)"},
      {"/dev/zero", "/dev/zero is not a regular file (a character device)"},
      {"/dev/null", ""},
      {Path("FILE"), ""},
  };
  for (const auto& c : cases) {
    for (const Access access : {Access::kInput, Access::kRecord}) {
      SCOPED_TRACE(c.name + (access == Access::kInput ? " for input" : " for records"));
      // Root may open /dev/zero for writing too; nobody else need try.
      if (access == Access::kRecord && c.name == "/dev/zero" && ::access(c.name.c_str(), W_OK) != 0) continue;
      const auto open = [&] { fs_.Open(c.name, access, Sharing::kShared, Accepts::kRegularFile); };
      if (c.refusal.empty()) {
        EXPECT_NO_THROW(open());
      } else {
        EXPECT_EQ(FaultOf(open), pithy::kPathFileAccessError);
        EXPECT_EQ(DescriptionOf(open), c.refusal);
      }
    }
  }
  // Anything may be read where the caller asks for no more.
  EXPECT_NO_THROW(fs_.Open("/dev/zero", Access::kInput));
}

// A FIFO destination whose reader takes nothing fails once no byte has gone
// for the limit; a reader that keeps taking, however slowly, gets it all.
TEST_F(PosixFileSystemTest, AWriteThatMakesNoProgressGivesUp) {
  const std::string fifo = Path("PIPE.BBS");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string data(1 << 20, 'x');
  {
    const auto fs = PosixFileSystemWithStallLimit(std::chrono::milliseconds(200));
    auto file = fs->Open(fifo, Access::kReplace);
    const auto write = [&] { file->Write(data.data(), data.size()); };
    EXPECT_EQ(FaultOf(write), pithy::kDeviceTimeout);
    EXPECT_EQ(DescriptionOf(write),
              "Destination " + fifo + " took no data for 200 milliseconds: nothing is reading it");
  }
  // Empty the pipe of what the first file left in it.
  char piece[1 << 16];
  while (read(reader, piece, sizeof piece) > 0) {
  }
  {
    const auto fs = PosixFileSystemWithStallLimit(std::chrono::seconds(2));
    auto file = fs->Open(fifo, Access::kReplace);
    std::size_t got = 0;
    std::thread slow([&] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (got < data.size() / 4 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const ssize_t n = read(reader, piece, 16 << 10);
        if (n > 0) got += static_cast<std::size_t>(n);
      }
    });
    EXPECT_NO_THROW(file->Write(data.data(), data.size() / 4));
    slow.join();
    EXPECT_EQ(got, data.size() / 4);
  }
  close(reader);
}

// Run as root, the board's file system refuses a directory that another user
// can write, for the file itself and for every link on the way to it; the
// plain file system, and any user but root, go on.
TEST_F(PosixFileSystemTest, RootRefusesDirectoriesThatOthersCanWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "only root refuses; not run as root";
  constexpr uid_t kNobody = 65534;
  const passwd* entry = getpwuid(kNobody);
  const std::string nobody = entry != nullptr ? entry->pw_name : "65534";
  const std::string dir = dir_;
  for (const char* sub : {"users", "shared", "sticky", "root"}) ASSERT_EQ(mkdir(Path(sub).c_str(), 0755), 0);
  ASSERT_EQ(chown(Path("users").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(Path("shared").c_str(), 0775), 0);
  ASSERT_EQ(chmod(Path("sticky").c_str(), 01777), 0);
  for (const char* file : {"users/F", "shared/F", "sticky/F", "root/F"}) std::ofstream(Path(file)) << "x";
  ASSERT_EQ(symlink("../users/F", Path("root/TO-USERS").c_str()), 0);
  ASSERT_EQ(symlink("F", Path("root/TO-ROOT").c_str()), 0);
  ASSERT_EQ(symlink(Path("root/TO-USERS").c_str(), Path("root/CHAIN").c_str()), 0);
  const auto refusal = [&](const std::string& sub, const std::string& owner, const char* mode) {
    const std::string user = owner == "root" ? "USER" : owner;
    return "refusing to work as root in " + dir + "/" + sub + " (owner " + owner + ", mode " + mode +
           "), which a user other than root can write: run as the board's user instead (the systemd unit, "
           "runuser -u " +
           user + " --, or " + (owner == "root" ? "that user's crontab" : "the crontab of " + owner) + ")";
  };
  const struct {
    const char* name;
    std::string refusal;  // empty: opened
  } cases[] = {
      {"users/F", refusal("users", nobody, "0755")},
      {"users/NEW", refusal("users", nobody, "0755")},
      {"shared/F", refusal("shared", "root", "0775")},
      {"sticky/F", refusal("sticky", "root", "1777")},
      {"root/TO-USERS", refusal("users", nobody, "0755")},
      {"root/CHAIN", refusal("users", nobody, "0755")},
      {"root/F", ""},
      {"root/TO-ROOT", ""},
  };
  FileSystem& board = BoardFileSystem();
  for (const auto& c : cases) {
    for (const Access access : {Access::kInput, Access::kReplace}) {
      SCOPED_TRACE(std::string(c.name) + (access == Access::kInput ? " read" : " written"));
      if (access == Access::kInput && std::string(c.name).ends_with("NEW")) continue;
      const auto open = [&] { board.Open(Path(c.name), access); };
      if (c.refusal.empty()) {
        EXPECT_NO_THROW(open());
      } else {
        EXPECT_EQ(FaultOf(open), pithy::kPermissionDenied);
        EXPECT_EQ(DescriptionOf(open), c.refusal);
        EXPECT_NO_THROW(fs_.Open(Path(c.name), access)) << "the plain file system opens it";
      }
    }
  }
  EXPECT_EQ(DescriptionOf([&] { board.RequireTrustedDirectory(Path("users")); }),
            refusal("users", nobody, "0755"));
  EXPECT_EQ(DescriptionOf([&] { board.LockExclusive(Path("shared"), std::chrono::milliseconds(0)); }),
            refusal("shared", "root", "0775"));
  EXPECT_NO_THROW(board.RequireTrustedDirectory(Path("root")));
  EXPECT_NO_THROW(fs_.RequireTrustedDirectory(Path("users")));
  EXPECT_FALSE(fs::exists(Path("users/NEW")));
}

// A replaced destination never keeps a set-user or set-group bit.
TEST_F(PosixFileSystemTest, ReplacementDropsTheSetUserAndSetGroupBits) {
  const struct {
    mode_t before;
    mode_t after;
  } cases[] = {{04755, 0755}, {02755, 0755}, {06775, 0775}, {01755, 01755}, {0640, 0640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    const std::string name = Path("PROGRAM");
    std::ofstream(name) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(name.c_str(), c.before), 0);
    auto file = fs_.Open(name, Access::kReplace);
    file->Write("screen\r\n", 8);
    file->Commit();
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after);
    EXPECT_EQ(Contents(name), "screen\r\n");
  }
}

TEST(ConsoleNameTest, ConInAnyCaseAndNothingElse) {
  for (const char* name : {"CON", "con", "Con", "cOn"}) EXPECT_TRUE(IsConsoleName(name)) << name;
  for (const char* name : {"", "CO", "CONS", "CON ", " CON", "CON.TXT", "./CON", "C0N"}) {
    EXPECT_FALSE(IsConsoleName(name)) << name;
  }
}

// Running out of memory at any allocation while a file is opened or locked
// leaves no descriptor open and, for a replacement, no temporary beside the
// destination: every allocation fails in turn until the open gets through.
TEST_F(PosixFileSystemTest, RunningOutOfMemoryWhileOpeningLeavesNothingBehind) {
  const std::string dest = Path("dest");
  const struct {
    const char* name;
    std::function<void()> open;
  } cases[] = {
      {"input", [&] { fs_.Open(dest, Access::kInput); }},
      {"record, deny-write", [&] { fs_.Open(dest, Access::kRecord, Sharing::kDenyWrite); }},
      {"output", [&] { fs_.Open(dest, Access::kOutput); }},
      {"replacement", [&] { fs_.Open(dest, Access::kReplace)->Abandon(); }},
      {"exclusive lock", [&] { fs_.LockExclusive(dest, std::chrono::milliseconds(0)); }},
  };
  for (const auto& c : cases) {
    { std::ofstream(dest) << "old"; }
    const std::size_t descriptors = OpenDescriptors();
    long failed = 0;
    for (long n = 0;; ++n) {
      allocationsLeft = n;
      try {
        c.open();
      } catch (const std::bad_alloc&) {
        ++failed;
      }
      const bool ranOut = allocationsLeft == -1;
      allocationsLeft = -1;
      EXPECT_EQ(OpenDescriptors(), descriptors) << c.name << ", allocation " << n;
      std::size_t entries = 0;
      for (const auto& entry : std::filesystem::directory_iterator(dir_)) entries += entry.exists();
      EXPECT_EQ(entries, 1u) << c.name << ", allocation " << n << ": a temporary was left";
      if (!ranOut || HasFailure()) break;
    }
    EXPECT_GT(failed, 0) << c.name << ": no allocation failed";
    EXPECT_EQ(Contents(dest), c.name == std::string("output") ? "" : "old") << c.name;
  }
}

}  // namespace
}  // namespace platform
