#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

bool IsDevNull(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

// Each set of closed descriptors gets /dev/null on exactly those, readable
// as 0 and writable as 1 and 2; an open one keeps its file. The test's own
// descriptors are put back after each case.
TEST(StandardDescriptorsTest, ClosedOnesGetDevNullAndOpenOnesStay) {
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}, {}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    int saved[3];
    struct stat before[3];
    for (int fd = 0; fd <= 2; ++fd) {
      saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
      ASSERT_GE(saved[fd], 0);
      ASSERT_EQ(fstat(fd, &before[fd]), 0);
    }
    for (int fd : closed) close(fd);
    OpenClosedStandardDescriptors();
    bool results[3][3];  // is /dev/null, access mode, same file as before
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat after {};
      const int flags = fcntl(fd, F_GETFL);
      results[fd][0] = IsDevNull(fd);
      results[fd][1] = flags >= 0 && (flags & O_ACCMODE) == (fd == 0 ? O_RDONLY : O_WRONLY);
      results[fd][2] =
          fstat(fd, &after) == 0 && after.st_ino == before[fd].st_ino && after.st_dev == before[fd].st_dev;
    }
    for (int fd = 0; fd <= 2; ++fd) {
      dup2(saved[fd], fd);
      close(saved[fd]);
    }
    for (int fd = 0; fd <= 2; ++fd) {
      const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
      SCOPED_TRACE(fd);
      if (wasClosed) {
        EXPECT_TRUE(results[fd][0]);
        EXPECT_TRUE(results[fd][1]);
      } else {
        EXPECT_TRUE(results[fd][2]);
      }
    }
  }
}

}  // namespace
}  // namespace platform
