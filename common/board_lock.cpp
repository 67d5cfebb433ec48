/*
 * Reads the lock wait setting as plain decimal seconds; anything else gives the default.
 */
#include "common/board_lock.h"

namespace pithy {

std::chrono::milliseconds LockWaitSetting(const char* setting) {
  if (setting == nullptr || *setting == '\0') return kDefaultLockWait;
  long long seconds = 0;
  for (const char* c = setting; *c != '\0'; ++c) {
    // Checked before each digit, so seconds never goes past about 10^10.
    if (*c < '0' || *c > '9' || seconds > 1000000000) return kDefaultLockWait;
    seconds = seconds * 10 + (*c - '0');
  }
  return std::chrono::seconds(seconds);
}

}  // namespace pithy
