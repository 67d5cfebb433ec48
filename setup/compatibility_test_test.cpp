#include "setup/compatibility_test.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/fake_command_interpreter.h"
#include "tests/support/fake_keyboard_flags.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/memory_terminal.h"

namespace pithy {
namespace {

TEST(CompatibilityTestTest, RunsEveryStageAndLeavesTheLocksOff) {
  // Whether or not the interpreter could be started, the test runs through.
  const platform::CommandStatus interpreterStatuses[] = {{true, 0, 0}, {false, -1, ENOENT}};
  for (const auto& interpreterStatus : interpreterStatuses) {
    // Two keys typed during the test, more polls that find nothing, and the
    // key that ends the final wait.
    std::deque<std::string> keys = {"ab"};
    for (int i = 0; i < 300; ++i) keys.emplace_back();
    keys.emplace_back("x");
    platform::MemoryTerminalOutput output;
    platform::ScriptedKeyboardInput input(keys);
    Console console(&output, &input, false);
    platform::MemoryFileSystem fs;
    fs.files["ZZYZY.HAT"] = "contents from before";
    Channels channels(fs);
    Utility utility{console, channels};
    utility.menuAnswer = "4";
    console.SetColours(kBrightWhite, kBlue);
    console.MoveCursor(16, 1);
    // Caps Lock and Insert on, and a shift key.
    platform::FakeKeyboardFlags flags(0xC1);
    platform::FakeCommandInterpreter interpreter;
    interpreter.status = interpreterStatus;

    CompatibilityTest(utility, flags, interpreter);

    EXPECT_EQ(fs.files["ZZYZY.HAT"], "");
    EXPECT_FALSE(channels.IsOpen(2));
    EXPECT_EQ(interpreter.commands, std::vector<std::string>{"exit"});

    std::vector<std::uint8_t> expected;
    std::uint8_t state = 0xC1;
    for (int i = 0; i < 200; ++i) expected.push_back(state ^= 0x70);
    for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {0x10, 0x20, 0x40});
    expected.push_back(0);
    EXPECT_EQ(flags.writes, expected);

    // The typed keys went to the polls, not to the final wait: every chunk,
    // the "x" last of all, has been read, and none of them was kept.
    EXPECT_TRUE(input.AtEnd());
    EXPECT_EQ(utility.menuAnswer, "4");

    const Screen& screen = console.screen();
    EXPECT_EQ(screen.RowText(1).substr(0, 29), "Testing for compatibility... ");
    EXPECT_EQ(screen.RowText(2).substr(0, 51), "Please do not press any keys during the testing... ");
    EXPECT_EQ(screen.RowText(3).substr(0, 18), "Test complete.... ");
    EXPECT_EQ(screen.RowText(16), std::string(80, ' '));
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kColumns; ++c) {
        ASSERT_EQ(screen.At(r, c).attribute, Attribute(kBrightWhite, kBlue)) << r << "," << c;
      }
    }
  }
}

}  // namespace
}  // namespace pithy
