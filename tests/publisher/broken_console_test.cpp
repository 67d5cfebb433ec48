// A console that stops taking output does not stop the day's publishing.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/publisher/run_publisher.h"

namespace pithy::e2e {
namespace {

// Expected on standard error exactly once per run, however many console writes fail after the pipe
// breaks.
const std::string kWarning = "pithyday: warning: cannot write to the console: Broken pipe\n";

TEST(BrokenConsoleTest, EveryDestinationIsWrittenAndOneWarningSaysWhy) {
  const struct {
    const char* name;
    // Starting LastQuote in sequential mode: 0 advances to quote 1, while 2 advances to 3, which
    // QUOTES.TXT lacks, so the run restarts and wraps to quote 1; either way the stored value ends
    // at 1.
    std::int32_t lastQuote;
    std::string targets;
    // Expected exit status: 2 when the fourth target's source NONE.SRC cannot be opened.
    int status;
    std::string complete;  // what D1..D3 hold at the end
  } cases[] = {
      {"a normal run", 0, "A.TXT,D1,MARK\r\nA.TXT,D2,MARK\r\nA.TXT,D3,MARK\r\n", 0,
       "top\r\nBe kind.\r\n\r\nend\r\n"},
      {"a run that starts over", 2, "A.TXT,D1,MARK\r\nA.TXT,D2,MARK\r\nA.TXT,D3,MARK\r\n", 0,
       "top\r\nBe kind.\r\n\r\nend\r\n"},
      {"a run that faults later", 0,
       "A.TXT,D1,MARK\r\nA.TXT,D2,MARK\r\nA.TXT,D3,MARK\r\nNONE.SRC,D4,MARK\r\n", 2,
       "top\r\nBe kind.\r\n\r\nend\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    ConfigRecord record = BoardConfig('S', c.lastQuote);
    record.SetIncludeDate("N");
    record.SetIncludeDayInfo("N");
    board.WriteConfig(record);
    board.Write("QUOTES.TXT", "Be kind.\r\n\r\nBe brief.\r\n\r\n");
    board.Write("A.TXT", "top\r\nMARK\r\nend\r\n");
    board.Write("PITHYDAY.FIL", c.targets);
    RunOptions options;
    options.console = ConsoleKind::kBrokenPipe;
    const Outcome out = board.RunWith(options);
    // A nonzero signal would mean the broken pipe killed the publisher, for example by SIGPIPE,
    // instead of being reported.
    EXPECT_EQ(out.signal, 0) << strsignal(out.signal);
    EXPECT_EQ(out.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(out.screen, kWarning) << "one line, once";
    } else {
      EXPECT_EQ(out.screen.substr(0, kWarning.size()), kWarning);
      EXPECT_NE(out.screen.find("Error description:Unable to open NONE.SRC"), std::string::npos)
          << out.screen;
      // Searching from offset 1 skips the warning already checked at the start, so any second copy
      // fails.
      EXPECT_EQ(out.screen.find(kWarning, 1), std::string::npos) << "once";
    }
    // Even in the faulting case, the three targets before NONE.SRC hold the complete spliced text.
    for (const char* name : {"D1", "D2", "D3"}) EXPECT_EQ(board.Read(name), c.complete) << name;
    EXPECT_EQ(board.ReadConfig().LastQuote(), 1);
    EXPECT_EQ(board.NamesStartingWith("."), std::vector<std::string>{}) << "no temporary left";
  }
}

}  // namespace
}  // namespace pithy::e2e
