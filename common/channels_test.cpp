/*
 * Runs channels over an in-memory file system: slot bookkeeping and its faults, mode checks,
 * trailing blanks in names, console output, and replacement at close.
 */
#include "common/channels.h"

#include <gtest/gtest.h>

#include "tests/support/memory_file_system.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

using test::FaultOf;

TEST(ChannelsTest, TableFacts) {
  platform::MemoryFileSystem fs;
  Channels channels(fs);
  EXPECT_EQ(channels.FreeChannel(), 1);
  channels.Open(10, "CON", kModeOutput);
  channels.Open(1, "a", kModeOutput);
  // Channel 1 is open now, so the lowest free number is 2, even though 10 is taken too.
  EXPECT_EQ(channels.FreeChannel(), 2);
  EXPECT_EQ(channels.ChannelMode(10), kModeOutput);
  EXPECT_EQ(channels.ChannelHandle(10), 1);
  EXPECT_EQ(FaultOf([&] { channels.Open(1, "b", kModeOutput); }), kChannelAlreadyOpen);
  EXPECT_EQ(FaultOf([&] { channels.Open(0, "b", kModeOutput); }), kBadFileNameOrNumber);
  EXPECT_EQ(FaultOf([&] { channels.Open(2, "   ", kModeInput); }), kBadFileName);
  EXPECT_EQ(FaultOf([&] { channels.ChannelMode(3); }), kBadFileNameOrNumber);
  channels.Close(7);  // not open: nothing happens
  channels.CloseAll();
  EXPECT_FALSE(channels.IsOpen(10));
}

TEST(ChannelsTest, ModesAreEnforced) {
  platform::MemoryFileSystem fs;
  fs.files["in"] = "x\r\n";
  Channels channels(fs);
  channels.Open(1, "in", kModeInput);
  channels.Open(2, "out", kModeOutput);
  EXPECT_EQ(FaultOf([&] { channels.Write(1, "x"); }), kBadFileMode);
  EXPECT_EQ(FaultOf([&] { channels.ReadLine(2); }), kBadFileMode);
  // A missing input file raises the file system's own fault, kFileNotFound.
  EXPECT_EQ(FaultOf([&] { channels.Open(3, "missing", kModeInput); }), kFileNotFound);
}

TEST(ChannelsTest, NamesLoseTrailingBlanks) {
  platform::MemoryFileSystem fs;
  fs.files["QUOTES.TXT"] = "q\r\n";
  Channels channels(fs);
  channels.Open(1, "QUOTES.TXT     ", kModeInput);
  EXPECT_EQ(channels.ReadLine(1), "q");
}

TEST(ChannelsTest, OutputLinesAndReplacement) {
  platform::MemoryFileSystem fs;
  fs.files["dest"] = "old";
  Channels channels(fs);
  channels.Open(10, "CON", kModeOutput);
  channels.WriteLine(10, {"Quote number:", 12L, "chosen("}, kContinue);
  channels.WriteLine(10, {"x"});
  // kContinue leaves the first line open, so the second line completes it; the console writes at
  // once, so fs.console already holds both.
  EXPECT_EQ(fs.console, "Quote number: 12 chosen(x\r\n");
  channels.Open(2, "dest", kModeOutput, platform::Sharing::kShared, 0, Replacement::kAtClose);
  channels.WriteLine(2, {"new"});
  EXPECT_EQ(fs.files["dest"], "old") << "the old file stays until the close";
  channels.Close(2);
  EXPECT_EQ(fs.files["dest"], "new\r\n");
  channels.Open(2, "dest", kModeOutput, platform::Sharing::kShared, 0, Replacement::kAtClose);
  channels.WriteLine(2, {"lost"});
  // Abandoning a kAtClose channel throws its content away and leaves the file as the last orderly
  // close made it.
  channels.AbandonAll();
  EXPECT_EQ(fs.files["dest"], "new\r\n");
}

}  // namespace
}  // namespace pithy
