#include "setup/utility.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/memory_terminal.h"

namespace pithy {
namespace {

// A console on fakes: keys in chunks (an empty chunk is a poll that finds
// nothing), the drawing collected.
struct Bench {
  explicit Bench(std::deque<std::string> keys) : input(std::move(keys)), console(&output, &input, true) {}
  platform::MemoryTerminalOutput output;
  platform::ScriptedKeyboardInput input;
  Console console;
};

bool Star(const Screen& screen, int row, int column) { return screen.At(row, column).character == '*'; }

TEST(StarBorderTest, PhasesPutTheStarsOnEveryFifthCell) {
  for (int phase = 1; phase <= 5; ++phase) {
    Screen screen;
    DrawStarPhase(screen, phase);
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(Star(screen, 1, c), (phase + c) % 5 == 2) << "phase " << phase << " row 1 column " << c;
      EXPECT_EQ(Star(screen, 18, c), (c + 5 - phase) % 5 == 1) << "phase " << phase << " row 18 column " << c;
    }
    for (int r = 2; r <= 17; ++r) {
      const bool star = (r + phase) % 5 == 1;
      EXPECT_EQ(Star(screen, r, 80), star) << "phase " << phase << " column 80 row " << r;
      EXPECT_EQ(Star(screen, 19 - r, 1), star) << "phase " << phase << " column 1 row " << 19 - r;
      EXPECT_EQ(screen.At(r, 40).character, ' ') << "the inside is left alone";
    }
  }
}

// From each phase to the next, and from phase 5 to phase 1 of the next cycle,
// the stars go one cell anticlockwise: row 1 left, column 1 down, row 18
// right, column 80 up.
TEST(StarBorderTest, StarsTravelAnticlockwiseWithoutAJump) {
  for (int phase = 1; phase <= 5; ++phase) {
    Screen now;
    Screen next;
    DrawStarPhase(now, phase);
    DrawStarPhase(next, phase % 5 + 1);
    for (int c = 1; c < 80; ++c) {
      EXPECT_EQ(Star(next, 1, c), Star(now, 1, c + 1)) << phase << " row 1, " << c;
      EXPECT_EQ(Star(next, 18, c + 1), Star(now, 18, c)) << phase << " row 18, " << c;
    }
    for (int r = 2; r < 17; ++r) {
      EXPECT_EQ(Star(next, r, 80), Star(now, r + 1, 80)) << phase << " column 80, " << r;
      EXPECT_EQ(Star(next, r + 1, 1), Star(now, r, 1)) << phase << " column 1, " << r;
    }
  }
}

// The time as a test sets it: standing still, or moving on by a step each
// time it is read.
struct TestTime {
  SteadyNow Now() {
    return [this] { return now += step; };
  }
  SteadyClock::time_point now{};
  SteadyClock::duration step{};
};

// Each empty chunk of keys is a wait that ran its time with nothing typed: a
// frame. The first look at the keys of each cycle takes a chunk of its own.
TEST(StarBorderTest, KeysBeforeAreThrownAwayAndTheEndingKeyIsConsumed) {
  const std::string idle = "";
  const struct {
    const char* what;
    std::deque<std::string> keys;
    int cycles;  // full cycles of five phases drawn
  } cases[] = {
      {"key at the first look", {"", "k", "", "next"}, 0},
      {"typed ahead, then a cycle without a key, then a key at the first frame",
       {"ab", "", "", idle, "", "", "", "", "", idle, "k", "", "next"},
       2},
      {"a cursor key in the middle of a cycle ends it whole", {"", idle, "", "\x1b[A", "", "next"}, 1},
  };
  for (const auto& c : cases) {
    Bench bench(c.keys);
    TestTime time;
    StarBorder(bench.console, time.Now());
    EXPECT_EQ(bench.output.drains, 5 * c.cycles) << c.what << ": every phase drained";
    EXPECT_EQ(bench.console.PollKey(), "n") << c.what << ": the ending key went nowhere";
    EXPECT_EQ(bench.console.screen().Foreground(), kLightRed) << c.what;
  }
}

// The phases are paced by the PC timer's tick, and the waits between them
// sleep on the keyboard: with a clock that stands still, the frames are due
// one tick after another from the start, and each wait allows the time to
// its frame. Once a key has come, the cycle ends without a wait.
TEST(StarBorderTest, EachPhaseWaitsForItsTickOnTheKeyboard) {
  Bench bench({"", "", "", "", "x", "", "next"});
  TestTime time;
  StarBorder(bench.console, time.Now());
  std::vector<int> waits;
  for (int timeout : bench.input.timeouts) {
    if (timeout != 0) waits.push_back(timeout);
  }
  // 54.93 ms, rounded up, times one, two and three ticks.
  EXPECT_EQ(waits, (std::vector<int>{55, 110, 165}));
  EXPECT_EQ(bench.output.drains, 5);
}

// A terminal slower than the timer sets the pace: a phase that took longer
// than a tick is followed at once by the next, and the missed ticks are not
// made up with a burst of phases or a wait.
TEST(StarBorderTest, NoWaitWhenThePhaseTookLongerThanATick) {
  Bench bench({"", "", "", "k", "", "next"});
  TestTime time;
  time.step = std::chrono::milliseconds(200);
  StarBorder(bench.console, time.Now());
  for (int timeout : bench.input.timeouts) EXPECT_EQ(timeout, 0);
  EXPECT_EQ(bench.output.drains, 10) << "polled once a cycle, as with no pace at all";
}

TEST(StarBorderTest, NoKeyboardLeftIsFault62) {
  Bench bench({"", ""});
  try {
    StarBorder(bench.console);
    ADD_FAILURE() << "returned without a key";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.code(), kInputPastEnd);
  }
}

TEST(TitleScreenTest, TitleTextsUnderTheBorder) {
  Bench bench({"", "", "k"});
  TitleScreen(bench.console);
  const Screen& screen = bench.console.screen();
  EXPECT_EQ(screen.RowText(2).substr(1, 78), (std::string(28, ' ') + "PITHYDAY CONFIG").append(35, ' '));
  EXPECT_EQ(screen.RowText(22), std::string("Press any key to start configuration...").append(41, ' '));
  EXPECT_EQ(screen.RowText(18).find("Press"), std::string::npos) << "the border covers it";
  EXPECT_EQ(screen.At(2, 30).attribute, Attribute(kLightGrey, kBlack));
  EXPECT_EQ(screen.At(18, 1).attribute, Attribute(kLightRed, kBlack));
  EXPECT_EQ(screen.At(1, 80).attribute, Attribute(kLightRed, kBlack));
}

// A file system in which every open fails as a file held deny-write does.
class LockedFileSystem : public platform::FileSystem {
 public:
  std::unique_ptr<platform::File> Open(const std::string& name, platform::Access, platform::Sharing,
                                       platform::Accepts) override {
    throw Fault(kPermissionDenied, name);
  }
};

struct UtilityRun {
  explicit UtilityRun(std::deque<std::string> keys, platform::FileSystem& fs)
      : bench(std::move(keys)), channels(fs), utility{bench.console, channels} {
    status = RunUtility(utility, faultLine);
  }
  Bench bench;
  Channels channels;
  Utility utility;
  Text faultLine;
  int status = -1;
};

TEST(MainMenuTest, MenuTextsPositionsAndColours) {
  platform::MemoryFileSystem fs;
  UtilityRun run({"", "k", "", "5\r"}, fs);
  EXPECT_EQ(run.status, 0);
  const Screen& screen = run.bench.console.screen();
  const struct {
    int row, column;
    const char* text;
    int foreground;
  } lines[] = {
      {2, 20, "Main Menu", kYellow},
      {7, 12, "2)  Setup paths and files", kBrightWhite},
      {9, 12, "3)  Reindex Quote file(required only for random mode)", kBrightWhite},
      {11, 12, "4)  Test system for PITHYDAY compatiblilty", kBrightWhite},
      {13, 12, "5)  Exit program", kBrightWhite},
      {15, 10, "Please select option: >>5", kBrightWhite},
  };
  for (const auto& line : lines) {
    const std::string expected = std::string(static_cast<std::size_t>(line.column - 1), ' ') + line.text;
    EXPECT_EQ(TrimTrailingBlanks(screen.RowText(line.row)), expected);
    EXPECT_EQ(screen.At(line.row, line.column).attribute, Attribute(line.foreground, kBlue)) << line.text;
  }
  EXPECT_EQ(screen.At(25, 80).attribute, Attribute(kYellow, kBlue)) << "cleared blue";
  EXPECT_EQ(screen.CursorRow(), 16);
  // Option 5 ends at once: the menu is the last thing drawn, and the terminal
  // only gets its colours, autowrap and cursor back.
  const std::string& written = run.bench.output.written;
  EXPECT_EQ(written.substr(written.size() - ScreenRenderer::Farewell().size()), ScreenRenderer::Farewell());
  EXPECT_EQ(written.find("\x1b[2J", written.find("\x1b[2J") + 1), std::string::npos)
      << "the terminal is cleared once, by the first frame";
}

TEST(MainMenuTest, OnlyTheExactAnswersChoose) {
  const struct {
    std::string answer;
    bool setup;  // the setup screen ran (it creates PITHYDAY.CFG)
  } cases[] = {
      {"2", true},   {" 2 ", true}, {"02", false}, {"2.0", false}, {"+2", false},
      {"2x", false}, {"", false},   {"6", false},  {"1", false},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem fs;
    std::deque<std::string> keys = {"", "k", "", c.answer + "\r"};
    if (c.setup) keys.push_back("9\rn\r");
    keys.push_back("5\r");
    UtilityRun run(keys, fs);
    EXPECT_EQ(run.status, 0) << "'" << c.answer << "': " << run.faultLine;
    EXPECT_EQ(fs.files.count(kConfigFileName), c.setup ? 1u : 0u) << "'" << c.answer << "'";
    EXPECT_EQ(run.utility.menuAnswer, "5");
  }
}

TEST(MainMenuTest, AFaultEndsTheRunWithOneLine) {
  LockedFileSystem fs;
  UtilityRun run({"", "k", "", "2\r"}, fs);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.faultLine, "Permission denied: PITHYDAY.CFG");
  const Screen& screen = run.bench.console.screen();
  EXPECT_EQ(TrimTrailingBlanks(screen.RowText(16)), "Permission denied: PITHYDAY.CFG");
  EXPECT_EQ(TrimTrailingBlanks(screen.RowText(2)), std::string(19, ' ') + "Main Menu") << "left as it was";
  const std::string& written = run.bench.output.written;
  EXPECT_NE(written.find("Permission denied"), std::string::npos) << "drawn before the end";
  EXPECT_EQ(written.substr(written.size() - ScreenRenderer::Farewell().size()), ScreenRenderer::Farewell());
}

// A clock that gives the readings of a test in turn.
class SteppingClock : public platform::Clock {
 public:
  explicit SteppingClock(std::vector<double> readings) : readings_(std::move(readings)) {}
  platform::LocalTime Now() override {
    if (taken >= readings_.size()) throw std::runtime_error("the delay never ended");
    return {2026, 1, 1, readings_[taken++]};
  }
  std::size_t taken = 0;

 private:
  std::vector<double> readings_;
};

TEST(ShortDelayTest, EndsJustAfterTwelveAndAHalfMilliseconds) {
  const struct {
    const char* what;
    std::vector<double> readings;
  } cases[] = {
      {"fine clock", {100.0, 100.005, 100.0124, 100.0126}},
      {"coarse clock: the next step", {100.0, 100.0, 100.0, 100.055}},
      {"step exactly at the end is not past it", {3600.0, 3600.0125, 3600.013}},
      {"across midnight", {86399.995, 86399.999, 0.002, 0.005, 0.01}},
      {"started just before midnight, first step after", {86399.99, 0.06}},
  };
  for (const auto& c : cases) {
    SteppingClock clock(c.readings);
    try {
      ShortDelay(clock);
    } catch (const std::runtime_error& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
    }
    EXPECT_EQ(clock.taken, c.readings.size()) << c.what << ": returned at the last reading, not before";
  }
}

}  // namespace
}  // namespace pithy
