#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_terminal.h"

namespace pithy {
namespace {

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
    EXPECT_EQ(output.drains, 1);
    console.Finish();
    EXPECT_EQ(output.farewell, "");
    const std::string& written = output.written;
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
