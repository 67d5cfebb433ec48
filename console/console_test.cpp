/*
 * Checks Console against an in-memory terminal, scripted keys and a fake window. Output is held
 * until a key is looked at or the screen is presented. A change of window size redraws everything,
 * and a window too small shows a notice and blocks until it fits. Ctrl-L redraws only when a
 * window is present. Windowed builds a console whose first frame is already sent and keeps those
 * bytes in whole, so later tests can compare their output with a full redraw.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_terminal_window.h"
#include "tests/support/memory_terminal.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

TEST(ConsoleTest, DrawsBeforeLookingAtTheKeyboardAndLeavesTheScreenAtTheEnd) {
  platform::MemoryTerminalOutput output;
  platform::ScriptedKeyboardInput input({"x"});
  {
    Console console(&output, &input, true);
    // While the console is live, the output holds the renderer's farewell bytes so a signal
    // handler can restore the terminal; Finish clears them again below.
    EXPECT_EQ(output.farewell, ScreenRenderer::Farewell()) << "a signal can still undo the drawing state";
    console.SetColours(kYellow, kBlue);
    console.ClearScreen();
    console.Write({"hello"});
    // Writes are buffered: the frame reaches the terminal only when PollKey runs, as the next
    // check shows.
    EXPECT_EQ(output.written, "") << "nothing sent before it is needed";
    EXPECT_EQ(console.PollKey(), "x");
    EXPECT_NE(output.written.find("hello"), std::string::npos);
    console.PresentAndDrain();
    EXPECT_EQ(output.drains, 1);
    console.Finish();
    EXPECT_EQ(output.farewell, "");
    const std::string& written = output.written;
    EXPECT_EQ(written.substr(written.size() - ScreenRenderer::Farewell().size()), ScreenRenderer::Farewell());
    // Searching for a clear-screen sequence after the last "hello" checks that Finish leaves the
    // final frame visible instead of wiping it.
    EXPECT_EQ(written.find("\x1b[2J", written.find("hello")), std::string::npos) << "the last screen stays";
    const std::size_t length = written.size();
    console.Write({"after the end"});
    console.Present();
    EXPECT_EQ(output.written.size(), length) << "nothing is drawn after the end";
  }
}

// A console on a window, with a first frame sent.
struct Windowed {
  explicit Windowed(std::deque<std::string> keys = {}) : input(std::move(keys)) {
    console.SetColours(kYellow, kBlue);
    console.ClearScreen();
    console.Write({"hello"});
    console.Present();
    // The first frame's bytes are kept, then the output is emptied so each test sees only what it
    // causes.
    whole = output.written;
    output.written.clear();
  }
  platform::MemoryTerminalOutput output;
  platform::ScriptedKeyboardInput input;
  platform::FakeTerminalWindow window;
  Console console{&output, &input, true, &window};
  std::string whole;  // the bytes of the whole screen, from a clear terminal
};

TEST(ConsoleTest, AChangeOfSizeDrawsTheWholeScreenAgain) {
  Windowed w;
  w.console.Present();
  EXPECT_EQ(w.output.written, "") << "nothing changed";
  // Growing to 40 rows by 120 columns must resend the frame from a clear terminal, byte for byte
  // the same as the first one.
  w.window.Resize({40, 120});
  w.console.Present();
  EXPECT_EQ(w.output.written, w.whole) << "cleared, every cell sent: the rest of a larger window is blank";
}

TEST(ConsoleTest, AWindowTooSmallShowsTheNoticeAndWaitsUntilTheScreenFits) {
  Windowed w;
  w.window.Resize({20, 60});
  // Each wait takes the next size from changes: 24x80 still gets a notice and 25x80 fits, so
  // exactly two waits happen.
  w.window.changes = {{24, 80}, {25, 80}};
  w.console.Present();
  EXPECT_EQ(w.window.waits, 2);
  ScreenRenderer renderer(true);
  EXPECT_EQ(w.output.written, renderer.RenderTooSmall(20, 60) + renderer.RenderTooSmall(24, 80) + w.whole)
      << "a notice for each size, then the screen whole";
}

TEST(ConsoleTest, KeysTypedWhileTheWindowIsTooSmallWaitForTheScreen) {
  Windowed w({"x"});
  w.window.Resize({25, 79});
  // The terminal hangs up before the window grows: no key was read meanwhile.
  EXPECT_EQ(test::FaultOf([&] { w.console.PollKey(); }), kInputPastEnd);
  // The console does not read the keyboard while the screen does not fit, so the scripted key is
  // still unread.
  EXPECT_EQ(w.input.reads, 0);
  w.window.Resize({25, 80});
  EXPECT_EQ(w.console.PollKey(), "x");
}

TEST(ConsoleTest, AHangUpWhileTheWindowIsTooSmallIsFault62) {
  Windowed w;
  w.window.Resize({10, 10});
  EXPECT_EQ(test::FaultOf([&] { w.console.Present(); }), kInputPastEnd);
}

TEST(ConsoleTest, AtTheEndATooSmallWindowIsNotWaitedFor) {
  Windowed w;
  w.window.Resize({10, 10});
  w.console.Finish();
  EXPECT_EQ(w.window.waits, 0);
  EXPECT_EQ(w.output.written.find("The window must"), std::string::npos);
}

TEST(ConsoleTest, CtrlLDrawsTheWholeScreenAndGoesNowhere) {
  {
    Windowed w(
        {"\x0c"
         "a"});
    EXPECT_EQ(w.console.WaitKey(), "a");
    EXPECT_NE(w.output.written.find(w.whole), std::string::npos);
  }
  {
    // Ctrl-L alone is swallowed: PollKey returns the empty key and the output is exactly one full
    // redraw.
    Windowed w({"\x0c", ""});
    EXPECT_EQ(w.console.PollKey(), "");
    EXPECT_EQ(w.output.written, w.whole);
  }
  // Without a window (the publisher's report), Ctrl-L is any other key.
  platform::ScriptedKeyboardInput input({"\x0c"});
  // Built with a null output and no window argument, this console passes Ctrl-L through as an
  // ordinary key.
  Console console(nullptr, &input, true);
  EXPECT_EQ(console.PollKey(), "\x0c");
}

}  // namespace
}  // namespace pithy
