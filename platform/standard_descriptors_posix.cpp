#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/standard_descriptors.h"

namespace platform {

void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Those below are open by now, so the open gets this number.
    ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

}  // namespace platform
