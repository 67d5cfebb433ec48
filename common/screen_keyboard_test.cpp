/*
 * Tests the keyboard's immediate poll and the console's drawing order, using scripted keyboard
 * input and an in-memory terminal. Each scripted chunk is what the input gives at one read. That
 * lets a case split an escape sequence across reads, or follow a lone Escape with empty chunks so
 * it comes back as a key of its own. The console test checks four things: the model holds writes
 * until a key is polled, the farewell is registered when the console is built, Finish clears it,
 * and nothing is drawn after Finish.
 */
#include "common/screen_keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace pithy {
namespace {

// Every case's expected list ends with the empty text, so each case also checks that the keys run
// out after the last one.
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
    // The second argument is the UTF-8 flag, passed just as Console passes its own to its
    // keyboard.
    Keyboard keyboard(&input, true);
    std::vector<Text> polls;
    for (std::size_t i = 0; i < c.polls.size(); ++i) polls.push_back(keyboard.PollKey());
    EXPECT_EQ(polls, c.polls) << c.what;
  }
}

// A null input is a keyboard that has already ended. Polling gives the empty text, and waiting has
// no key to return, so it must fault with kInputPastEnd rather than block.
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

TEST(ConsoleTest, DrawsBeforeLookingAtTheKeyboardAndLeavesTheScreenAtTheEnd) {
  platform::MemoryTerminalOutput output;
  platform::ScriptedKeyboardInput input({"x"});
  {
    Console console(&output, &input, true);
    EXPECT_EQ(output.farewell, ScreenRenderer::Farewell()) << "a signal can still undo the drawing state";
    console.SetColours(kYellow, kBlue);
    console.ClearScreen();
    console.Write({"hello"});
    EXPECT_EQ(output.written, "") << "nothing sent before it is needed";
    EXPECT_EQ(console.PollKey(), "x");
    EXPECT_NE(output.written.find("hello"), std::string::npos);
    console.PresentAndDrain();
    // PresentAndDrain drains the output exactly once, after sending.
    EXPECT_EQ(output.drains, 1);
    console.Finish();
    EXPECT_EQ(output.farewell, "");
    const std::string& written = output.written;
    // Finish writes the farewell as the very last bytes and clears the registered one, so it is
    // not sent a second time.
    EXPECT_EQ(written.substr(written.size() - ScreenRenderer::Farewell().size()), ScreenRenderer::Farewell());
    EXPECT_EQ(written.find("\x1b[2J", written.find("hello")), std::string::npos) << "the last screen stays";
    const std::size_t length = written.size();
    console.Write({"after the end"});
    console.Present();
    EXPECT_EQ(output.written.size(), length) << "nothing is drawn after the end";
  }
}

}  // namespace
}  // namespace pithy
