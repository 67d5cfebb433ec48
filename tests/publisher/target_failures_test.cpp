// A run that fails at a later target line keeps the destinations it finished:
// each is in place before the next target line is read.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/publisher/run_publisher.h"

namespace pithy::e2e {
namespace {

const std::string kBannerLine = "PITHYDAY 4.03 - quote of the day for your board\r\n";
const std::string kQuoteLines =
    "Quote number: 1 chosen(Sequential)... Searching for quote...\r\nQuote:\r\nBe kind.\r\n";
const std::string kNotAvailable = "Error description not available for this error";

// The line of the report that gives the description, and the one that gives
// the location (the figures after it depend on the machine).
std::string ReportLine(const std::string& screen, const std::string& start) {
  const auto at = screen.find("\n" + start);
  if (at == std::string::npos) return {};
  return screen.substr(at + 1, screen.find('\n', at + 1) - at - 1);
}

TEST(TargetFailuresTest, TargetsBeforeAFailureAreComplete) {
  const struct {
    const char* name;
    std::string second;   // the target line after the one that succeeds
    std::string console;  // what the console shows of it
    int code;
    const char* location;
    std::string description;
  } cases[] = {
      // An empty line leaves the destination of the line before in its slot.
      {"trailing empty line", "\r\n", " >>> DONE.BBS\r\n", 64, "79", "Unable to open "},
      {"missing source", "NEWS.SRC,NEWS.BBS,MARK\r\n", "NEWS.SRC >>> NEWS.BBS\r\n", 53, "79",
       "Unable to open NEWS.SRC"},
      {"line over the text limit", std::string(40000, 'x') + "\r\n", "", 14, "76", kNotAvailable},
      {"missing destination directory", "A.TXT,NODIR/B.BBS,MARK\r\n", "A.TXT >>> NODIR/B.BBS\r\n", 76, "7B",
       kNotAvailable},
      {"destination is a directory", "A.TXT,SUBDIR,MARK\r\n", "A.TXT >>> SUBDIR\r\n", 75, "7B",
       kNotAvailable},
      {"destination is its source", "A.TXT,A.TXT,MARK\r\n", "A.TXT >>> A.TXT\r\n", 75, "7B",
       "Destination A.TXT is the source file itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    ConfigRecord record = BoardConfig();
    record.SetIncludeDate("N");
    record.SetIncludeDayInfo("N");
    board.WriteConfig(record);
    board.Write("QUOTES.TXT", "Be kind.\r\n\r\n");
    board.Write("A.TXT", "top\r\nMARK\r\nend\r\n");
    board.Write("DONE.BBS", "yesterday\r\n");
    std::filesystem::create_directory(board.Path("SUBDIR"));
    board.Write("PITHYDAY.FIL", "A.TXT,DONE.BBS,MARK\r\n" + c.second + "A.TXT,LATER.BBS,MARK\r\n");
    const Outcome out = board.Run({});
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.console, kBannerLine + kQuoteLines + "A.TXT >>> DONE.BBS\r\n" + c.console);
    EXPECT_EQ(board.Read("DONE.BBS"), "top\r\nBe kind.\r\n\r\nend\r\n");
    EXPECT_FALSE(board.Exists("LATER.BBS"));
    EXPECT_EQ(board.Read("A.TXT"), "top\r\nMARK\r\nend\r\n");
    EXPECT_EQ(ReportLine(out.screen, "Internal error number:"),
              "Internal error number:  " + std::to_string(2 * c.code - 1) + " ")
        << out.screen;
    EXPECT_EQ(ReportLine(out.screen, "Error description:"), "Error description:" + c.description);
    EXPECT_NE(ReportLine(out.screen, "FF:").find(std::string(" LOC: ") + c.location + " "), std::string::npos)
        << out.screen;
    EXPECT_EQ(board.NamesStartingWith("."), std::vector<std::string>{}) << "no temporary left";
  }
}

}  // namespace
}  // namespace pithy::e2e
