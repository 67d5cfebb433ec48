#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using pithy::test::FaultOf;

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
  EXPECT_EQ(FaultOf([&] { fs_.Open(Path("missing"), Access::kInput); }), pithy::kFileNotFound);
  EXPECT_EQ(FaultOf([&] { fs_.Open(Path("nodir/file"), Access::kInput); }), pithy::kPathNotFound);
  EXPECT_EQ(FaultOf([&] { fs_.Open(Path("nodir/file"), Access::kReplace); }), pithy::kPathNotFound);
  EXPECT_EQ(FaultOf([&] { fs_.Open(dir_, Access::kInput); }), pithy::kPathFileAccessError);
}

// A program holding the file deny-write keeps writers out, and a deny-write
// open fails while a writer has it; readers pass either way.
TEST_F(PosixFileSystemTest, DenyWriteSharing) {
  const std::string cfg = Path("PITHYDAY.CFG");
  {
    auto publisher = fs_.Open(cfg, Access::kRecord, Sharing::kDenyWrite);
    EXPECT_EQ(FaultOf([&] { fs_.Open(cfg, Access::kRecord); }), pithy::kPermissionDenied);
    EXPECT_EQ(FaultOf([&] { fs_.Open(cfg, Access::kRecord, Sharing::kDenyWrite); }),
              pithy::kPermissionDenied);
    EXPECT_NO_THROW(fs_.Open(cfg, Access::kInput));
  }
  {
    auto utility = fs_.Open(cfg, Access::kRecord);
    EXPECT_EQ(FaultOf([&] { fs_.Open(cfg, Access::kRecord, Sharing::kDenyWrite); }),
              pithy::kPermissionDenied);
    EXPECT_EQ(FaultOf([&] { fs_.Open(cfg, Access::kInput, Sharing::kDenyWrite); }), pithy::kPermissionDenied);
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

// A view shows the file's bytes where they are; what cannot be viewed (a
// device, an offset off the alignment) gives none, and is read instead.
TEST_F(PosixFileSystemTest, ViewsShowTheFilesBytes) {
  std::string bytes(3 * File::kViewAlignment + 123, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  { std::ofstream(Path("f"), std::ios::binary) << bytes; }
  auto file = fs_.Open(Path("f"), Access::kInput);
  auto whole = file->View(0, bytes.size());
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(std::string(whole->data(), whole->size()), bytes);
  auto last = file->View(3 * File::kViewAlignment, 123);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(std::string(last->data(), last->size()), bytes.substr(3 * File::kViewAlignment));
  EXPECT_NO_THROW(last->Check());
  EXPECT_EQ(file->View(1, 10), nullptr);
  EXPECT_EQ(fs_.Open("/dev/zero", Access::kInput)->View(0, 4096), nullptr);
}

// Another program truncating the file under a view: the lost bytes read as
// zero bytes, never as SIGBUS, and the view's check is fault 57, even when
// the file has grown back to its size since.
TEST_F(PosixFileSystemTest, AViewOfAFileThatShrinksGivesFault57NotASignal) {
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);
  const std::size_t size = 16 * File::kViewAlignment;
  { std::ofstream(Path("f"), std::ios::binary) << std::string(size, 'q'); }
  auto file = fs_.Open(Path("f"), Access::kInput);
  auto untouched = file->View(0, size);
  auto read = file->View(0, size);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(truncate(Path("f").c_str(), 5000), 0);
  EXPECT_EQ(FaultOf([&] { untouched->Check(); }), pithy::kDeviceIoError);
  std::size_t qs = 0;
  for (std::size_t i = 0; i < size; ++i) qs += static_cast<volatile const char*>(read->data())[i] == 'q';
  EXPECT_EQ(qs, 5000u);
  ASSERT_EQ(truncate(Path("f").c_str(), static_cast<off_t>(size)), 0);
  EXPECT_EQ(FaultOf([&] { read->Check(); }), pithy::kDeviceIoError) << "bytes were found missing";
  EXPECT_EQ(FaultOf([&] { untouched->Check(); }), 0) << "nothing was read while the file was short";
  read.reset();
  untouched.reset();
  // With no view left, SIGBUS has its old action again.
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &after), 0);
  EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
}

// A view the reader is done with gives its memory back at once, yet still
// answers for the bytes read through it; the next view, perhaps at the same
// address, is guarded as its own.
TEST_F(PosixFileSystemTest, ADroppedViewFreesItsMemoryAndStillChecks) {
  const std::size_t size = 4 * File::kViewAlignment;
  { std::ofstream(Path("f"), std::ios::binary) << std::string(size, 'q'); }
  auto file = fs_.Open(Path("f"), Access::kInput);
  auto done = file->View(0, size);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->data()[size - 1], 'q');
  void* const address = const_cast<char*>(done->data());
  done->Drop();
  EXPECT_EQ(msync(address, size, MS_ASYNC), -1) << "still mapped";
  EXPECT_EQ(FaultOf([&] { done->Check(); }), 0);
  auto next = file->View(0, size);
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(truncate(Path("f").c_str(), 5000), 0);
  std::size_t qs = 0;
  for (std::size_t i = 0; i < size; ++i) qs += static_cast<volatile const char*>(next->data())[i] == 'q';
  EXPECT_EQ(qs, 5000u);
  EXPECT_EQ(FaultOf([&] { next->Check(); }), pithy::kDeviceIoError);
  EXPECT_EQ(FaultOf([&] { done->Check(); }), pithy::kDeviceIoError);
}

// A SIGBUS outside every view still ends the program, views or not.
TEST_F(PosixFileSystemTest, ASigbusElsewhereStillEndsTheProgram) {
  { std::ofstream(Path("f"), std::ios::binary) << std::string(2 * File::kViewAlignment, 'q'); }
  auto file = fs_.Open(Path("f"), Access::kInput);
  auto view = file->View(0, 2 * File::kViewAlignment);
  ASSERT_NE(view, nullptr);
  EXPECT_DEATH(
      {
        const int fd = open(Path("f").c_str(), O_RDONLY);
        auto* other = static_cast<volatile const char*>(mmap(nullptr, 8192, PROT_READ, MAP_PRIVATE, fd, 0));
        if (ftruncate(open(Path("f").c_str(), O_WRONLY), 0) != 0) std::abort();
        (void)other[4096];
      },
      "");
  EXPECT_DEATH(kill(getpid(), SIGBUS), "") << "sent by another program";
}

}  // namespace
}  // namespace platform
