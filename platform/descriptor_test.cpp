#include "platform/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace platform {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A fresh descriptor to own: one end of a pipe, the other closed at once.
int Fresh() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  close(ends[1]);
  return ends[0];
}

// Exactly one owner closes a descriptor, exactly once: the last one to hold
// it, whichever way it was handed on; released, it is the caller's again.
TEST(DescriptorTest, TheOwnerClosesItOnceAndReleaseGivesItBack) {
  const int a = Fresh();
  ASSERT_GE(a, 0);
  {
    Descriptor first(a);
    Descriptor second(std::move(first));
    // NOLINTNEXTLINE(bugprone-use-after-move): the owner moved from is what is looked at
    EXPECT_EQ(first.get(), -1);
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), a);
    Descriptor third;
    third = std::move(second);
    EXPECT_TRUE(IsOpen(a)) << "moved, not closed";
  }
  EXPECT_FALSE(IsOpen(a)) << "closed with its last owner";

  const int b = Fresh();
  const int c = Fresh();
  {
    Descriptor held(b);
    held = Descriptor(c);
    EXPECT_FALSE(IsOpen(b)) << "replaced, so closed";
    EXPECT_EQ(held.release(), c);
    EXPECT_EQ(held.get(), -1);
  }
  EXPECT_TRUE(IsOpen(c)) << "released, so left open";
  Descriptor(c).reset();
  EXPECT_FALSE(IsOpen(c));
}

}  // namespace
}  // namespace platform
