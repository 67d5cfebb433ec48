/*
 * Checks that the keyboard turns scripted chunks of terminal bytes into PC-form keys when polled,
 * and what it does with no input at all.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/support/memory_terminal.h"

namespace pithy {
namespace {

// Each case polls a fresh keyboard in turn. An ESC whose rest comes in the next chunk still makes
// one cursor key, while an ESC followed by an empty chunk comes out as the Escape key itself.
TEST(PollKeyTest, AnswersAtOnceWithZeroOneOrTwoBytes) {
  const struct {
    const char* what;
    std::deque<std::string> chunks;
    std::vector<Text> polls;
  } cases[] = {
      {"nothing typed", {}, {"", ""}},
      {"a letter", {"a"}, {"a", ""}},
      {"two letters at once", {"ab"}, {"a", "b", ""}},
      {"a cursor key", {"\x1b[A"}, {ScanKey(72), ""}},
      {"a sequence split over a slow link", {"\x1b", "[B"}, {ScanKey(80), ""}},
      {"Escape alone", {"\x1b", ""}, {"\x1b", ""}},
      {"Escape, then a key later", {"\x1b", "", "", "", "q"}, {"\x1b", "", "q"}},
  };
  for (const auto& c : cases) {
    platform::ScriptedKeyboardInput input(c.chunks);
    Keyboard keyboard(&input, true);
    std::vector<Text> polls;
    for (std::size_t i = 0; i < c.polls.size(); ++i) polls.push_back(keyboard.PollKey());
    EXPECT_EQ(polls, c.polls) << c.what;
  }
}

// With no input, a poll is empty and the keyboard counts as ended at once, so a wait raises
// kInputPastEnd instead of blocking.
TEST(PollKeyTest, NoKeyboardGivesNoKey) {
  Keyboard keyboard(nullptr, true);
  EXPECT_EQ(keyboard.PollKey(), "");
  EXPECT_TRUE(keyboard.Ended());
  try {
    keyboard.WaitKey();
    ADD_FAILURE() << "a key from no keyboard";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.code(), kInputPastEnd);
  }
}

}  // namespace
}  // namespace pithy
