// A terminal for unit tests: what is drawn is collected, keys come from a
// script.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace platform {

// Collects what is drawn and counts the drains.
class MemoryTerminalOutput final : public TerminalOutput {
 public:
  void Write(std::string_view bytes) override { written.append(bytes); }
  void Drain() override { ++drains; }
  void SetFarewell(std::string_view bytes) override { farewell = bytes; }
  std::string written;
  std::string farewell;
  int drains = 0;
};

// Hands out bytes in the chunks a test gives: each Read takes the next chunk
// (an empty chunk is a moment in which nothing was typed). When the chunks
// run out the input has ended.
class ScriptedKeyboardInput final : public KeyboardInput {
 public:
  ScriptedKeyboardInput() = default;
  explicit ScriptedKeyboardInput(std::deque<std::string> chunks) : chunks_(std::move(chunks)) {}
  void Add(std::string chunk) { chunks_.push_back(std::move(chunk)); }
  std::size_t Read(char* buffer, std::size_t size, int timeoutMs) override;
  bool AtEnd() const override { return chunks_.empty() && rest_.empty(); }
  // Reads so far, for tests that count the polls, and the longest wait each
  // one allowed.
  int reads = 0;
  std::vector<int> timeouts;

 private:
  std::deque<std::string> chunks_;
  std::string rest_;  // of a chunk larger than the reader's buffer
};

}  // namespace platform
