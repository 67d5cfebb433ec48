/*
 * Each Read takes the next scripted chunk and keeps what exceeds the buffer for later Reads; an
 * empty chunk and an ended script both give 0.
 */
#include "tests/support/memory_terminal.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::size_t ScriptedKeyboardInput::Read(char* buffer, std::size_t size, int timeoutMs) {
  ++reads;
  timeouts.push_back(timeoutMs);
  if (rest_.empty()) {
    if (chunks_.empty()) return 0;
    rest_ = std::move(chunks_.front());
    chunks_.pop_front();
  }
  const std::size_t n = std::min(size, rest_.size());
  std::memcpy(buffer, rest_.data(), n);
  rest_.erase(0, n);
  return n;
}

}  // namespace platform
