#include "publisher/dry_run.h"

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_support.h"

namespace pithy {
namespace {

using platform::Access;
using platform::Sharing;

std::string ReadAll(platform::File& file) {
  std::string bytes;
  char piece[4];
  while (const std::size_t got = file.Read(piece, sizeof piece)) bytes.append(piece, got);
  return bytes;
}

// Whatever the run writes stays in memory, and the run reads it back as a
// real run would read the disk; the disk itself is only read.
TEST(DryRunFileSystemTest, WritesAreHeldAndReadBack) {
  platform::MemoryFileSystem disk;
  disk.files["PITHYDAY.CFG"] = "record";
  disk.files["S"] = "source";
  disk.files["D"] = "yesterday";
  const std::map<std::string, std::string> before = disk.files;
  DryRunFileSystem dry(disk);

  // A record file: read from the disk once, then the run's own writes.
  {
    auto config = dry.Open("PITHYDAY.CFG", Access::kRecord, Sharing::kDenyWrite);
    EXPECT_EQ(config->Size(), 6u);
    config->WriteAt("R", 1, 0);
  }
  auto again = dry.Open("PITHYDAY.CFG", Access::kRecord, Sharing::kDenyWrite);
  char first = 0;
  EXPECT_EQ(again->ReadAt(&first, 1, 0), 1u);
  EXPECT_EQ(first, 'R');

  // A replacement is held apart until it is complete, and then read by
  // later opens; an abandoned one leaves what was there.
  auto destination = dry.Open("D", Access::kReplace, Sharing::kShared);
  destination->Write("today", 5);
  EXPECT_EQ(dry.Written("D")->size(), 0u) << "not before it is complete";
  destination->Commit();
  EXPECT_EQ(*dry.Written("D"), "today");
  auto asSource = dry.Open("D", Access::kInput, Sharing::kShared);
  EXPECT_EQ(ReadAll(*asSource), "today");
  EXPECT_TRUE(asSource->SameFileAs("D"));
  auto failed = dry.Open("D", Access::kReplace, Sharing::kShared);
  failed->Write("broken", 6);
  failed->Abandon();
  EXPECT_EQ(*dry.Written("D"), "today");

  // A file the run has not written is read from the disk.
  EXPECT_EQ(ReadAll(*dry.Open("S", Access::kInput, Sharing::kShared)), "source");
  EXPECT_EQ(dry.Written("S"), nullptr);
  EXPECT_EQ(dry.KindOf("NEW", true), platform::FileKind::kMissing);
  dry.Open("NEW", Access::kReplace, Sharing::kShared)->Commit();
  EXPECT_EQ(dry.KindOf("NEW", true), platform::FileKind::kRegular);

  EXPECT_EQ(disk.files, before);
}

// A missing record file is created empty by a real run: the dry run finds
// it empty and makes nothing; a fault other than a missing file is the
// real run's fault too. The console is the console.
TEST(DryRunFileSystemTest, MissingFilesAndTheConsole) {
  platform::MemoryFileSystem disk;
  DryRunFileSystem dry(disk);
  EXPECT_EQ(dry.Open("PITHYDAY.CFG", Access::kRecord, Sharing::kDenyWrite)->Size(), 0u);
  EXPECT_TRUE(disk.files.empty());
  EXPECT_EQ(test::FaultOf([&] { dry.Open("NOPE.TXT", Access::kInput, Sharing::kShared); }), kFileNotFound);
  auto console = dry.Open("CON", Access::kOutput, Sharing::kShared);
  console->Write("shown", 5);
  EXPECT_EQ(disk.console, "shown");
}

TEST(ShownOnTerminalTest, WhatACallersTerminalWouldShow) {
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"code page 437 as glyphs", "\xC9\xCD\xBB gr\x81\xE1t\r\n", false, "╔═╗ grüßt\r\n"},
      {"control bytes as glyphs, but for line ends and tabs", "\x03\t\x7F\n", false, "♥\t⌂\n"},
      {"colour passes", "\x1B[1;31mred\x1B[0m", false, "\x1B[1;31mred\x1B[0m"},
      {"cursor-forward is blanks", "a\x1B[5Cb\x1B[Cc", false, "a     b c"},
      {"clearing and moving are left out",
       "\x1B[2J\x1B[1;1Hx\x1B"
       "7y\x1B[?25l",
       false, "xy"},
      {"nothing from the byte 26 on",
       "end\r\n\x1A"
       "SAUCE00\xFE\x81",
       false, "end\r\n"},
      {"a UTF-8 destination is UTF-8", "Grüße ■\n\x1B[2J", true, "Grüße ■\n"},
      {"a cut-off sequence at the end", "x\x1B[3", false, "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownOnTerminal(c.bytes, c.utf8), c.shown) << c.name;
}

}  // namespace
}  // namespace pithy
