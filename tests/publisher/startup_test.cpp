// The publisher's start: usage, the debug word, the configuration test and
// the sharing of PITHYDAY.CFG.
#include <gtest/gtest.h>

#include <filesystem>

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

// The words of a Linux command line answer on standard output in Linux form
// and touch nothing; the same words in other letters, or with more words,
// are a normal run.
TEST(StartupTest, HelpAndVersion) {
  Board board;
  const Outcome help = board.Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.console.rfind("Usage: pithyday [/? | DEBUG]\n", 0), 0u) << help.console;
  EXPECT_NE(help.console.find("--version"), std::string::npos);
  EXPECT_EQ(help.console.find('\r'), std::string::npos) << "Linux line ends";
  EXPECT_EQ(help.console.back(), '\n');
  EXPECT_EQ(help.screen, "");
  const struct {
    std::vector<std::string> args;
    std::string console;
  } cases[] = {
      {{"-h"}, help.console},
      {{"--version"}, "pithyday " PITHY_VERSION "\n"},
  };
  for (const auto& c : cases) {
    const Outcome out = board.Run(c.args);
    EXPECT_EQ(out.console, c.console) << c.args[0];
    EXPECT_EQ(out.status, 0) << c.args[0];
    EXPECT_EQ(out.screen, "") << c.args[0];
  }
  EXPECT_FALSE(board.Exists("PITHYDAY.CFG"));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--HELP"}, {"--help", "x"}, {"-H"}}) {
    const Outcome out = board.Run(args);
    EXPECT_EQ(out.console, kBannerLine +
                               "\x07"
                               "Configuration file missing. Run PITHYSET\r\n")
        << args[0];
  }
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

// No configuration at all, or one of another length: the board's one line
// on the console. With none at all, the run was most likely started in the
// wrong directory, and standard error names the one it looked in.
TEST(StartupTest, ConfigurationOfTheWrongLengthStopsTheRun) {
  const struct {
    const char* name;
    int length;
    std::vector<std::string> args;
    bool none;
  } cases[] = {
      {"missing", -1, {}, true},
      {"empty", 0, {}, true},
      {"short", 158, {}, false},
      {"long", 160, {}, false},
      {"both words are a normal run", -1, {"/?", "DEBUG"}, true},
      {"another word", 160, {"/Q"}, false},
  };
  for (const auto& c : cases) {
    Board board;
    if (c.length >= 0) board.Write("PITHYDAY.CFG", std::string(static_cast<std::size_t>(c.length), 'x'));
    const Outcome out = board.Run(c.args);
    EXPECT_EQ(out.console, kBannerLine +
                               "\x07"
                               "Configuration file missing. Run PITHYSET\r\n")
        << c.name;
    EXPECT_EQ(out.screen, c.none ? "pithyday: no configuration in " +
                                       std::filesystem::canonical(board.dir()).string() +
                                       ": run pithyset there, or cd to the board\n"
                                 : "")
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
  EXPECT_EQ(out.screen.substr(0, out.screen.find('\n')),
            "pithyday: cannot open configuration file: PITHYDAY.CFG: Permission denied");
  EXPECT_NE(out.screen.find("Internal error number:  139 "), std::string::npos) << out.screen;
  EXPECT_NE(out.screen.find("LOC: 3 "), std::string::npos) << out.screen;
  EXPECT_EQ(out.status, 2);
}

}  // namespace
}  // namespace pithy::e2e
