#include <unistd.h>

#include "platform/descriptor.h"

namespace platform {

void Descriptor::reset(int fd) noexcept {
  // Not tried again after EINTR: Linux has closed the descriptor whatever
  // close says, and its number may already be another's.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

}  // namespace platform
