// The publisher's start: usage, the debug word, the configuration test and
// the sharing of PITHYDAY.CFG.
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/publisher/run_publisher.h"

namespace pithy::e2e {
namespace {

const std::string kBannerLine = "PITHYDAY 4.03 - quote of the day for your board\r\n";

TEST(StartupTest, UsageWritesSevenLinesAndTouchesNothing) {
  Board board;
  const Outcome out = board.Run({"/?"});
  EXPECT_EQ(out.console,
            "Adds quote of the day to specified files\r\n\r\n[d:][pathname]PITHYDAY\r\n\r\n"
            "See PITHYDAY.DOC for help\r\n\r\nUsing ERRGUIDE DOS HELP interface\r\n");
  EXPECT_EQ(out.status, 0);
  EXPECT_FALSE(board.Exists("PITHYDAY.CFG"));
}

TEST(StartupTest, DebugWordFaultsBeforeTheBanner) {
  Board board;
  for (const char* word : {"debug", "DEBUG", "Debug"}) {
    const Outcome out = board.Run({word});
    EXPECT_EQ(out.console, "") << word;
    EXPECT_NE(out.screen.find("LOC: 2 "), std::string::npos) << out.screen;
    EXPECT_EQ(out.status, 2);
    EXPECT_FALSE(board.Exists("PITHYDAY.CFG"));
  }
}

TEST(StartupTest, ConfigurationOfTheWrongLengthStopsTheRun) {
  const struct {
    const char* name;
    int length;
    std::vector<std::string> args;
  } cases[] = {
      {"missing", -1, {}},
      {"empty", 0, {}},
      {"short", 158, {}},
      {"long", 160, {}},
      {"both words are a normal run", -1, {"/?", "DEBUG"}},
      {"another word", 160, {"/Q"}},
  };
  for (const auto& c : cases) {
    Board board;
    if (c.length >= 0) board.Write("PITHYDAY.CFG", std::string(static_cast<std::size_t>(c.length), 'x'));
    const Outcome out = board.Run(c.args);
    EXPECT_EQ(out.console, kBannerLine +
                               "\x07"
                               "Configuration file missing. Run PITHYSET\r\n")
        << c.name;
    EXPECT_EQ(out.status, 1) << c.name;
    EXPECT_EQ(board.Read("PITHYDAY.CFG").size(), static_cast<std::size_t>(c.length < 0 ? 0 : c.length))
        << c.name;
  }
}

// While another program has PITHYDAY.CFG open for writing, the publisher's
// deny-write open fails, and the run ends in the fault report at location 3.
TEST(StartupTest, ConfigurationHeldForWritingIsFault70) {
  Board board;
  board.WriteConfig(BoardConfig());
  auto writer = platform::PosixFileSystem().Open(board.Path("PITHYDAY.CFG"), platform::Access::kRecord);
  const Outcome out = board.Run({});
  EXPECT_EQ(out.console, kBannerLine);
  EXPECT_NE(out.screen.find("Internal error number:  139 "), std::string::npos) << out.screen;
  EXPECT_NE(out.screen.find("LOC: 3 "), std::string::npos) << out.screen;
  EXPECT_EQ(out.status, 2);
}

}  // namespace
}  // namespace pithy::e2e
