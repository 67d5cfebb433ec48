#include "setup/utility.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "common/system_values.h"
#include "console/line_entry.h"
#include "setup/compatibility_test.h"
#include "setup/reindex.h"
#include "setup/setup_screen.h"

namespace pithy {

namespace {

// An asterisk and four blanks, seventeen times: any 80 characters of it, from
// character 1 to 5, make one row of the border.
constexpr std::string_view kStarLine =
    "*    *    *    *    *    *    *    *    *    *    *    *    *    *    *    *    *    ";
static_assert(kStarLine.size() == 85);

constexpr int kBorderPhases = 5;
constexpr double kSecondsPerDay = 86400.0;

}  // namespace

void DrawStarPhase(Screen& screen, int phase) {
  screen.MoveCursor(1, 1);
  screen.Write({kStarLine.substr(static_cast<std::size_t>(phase - 1), 80)}, kContinue);
  screen.MoveCursor(18, 1);
  screen.Write({kStarLine.substr(static_cast<std::size_t>(5 - phase), 80)}, kContinue);
  for (int row = 2; row <= 17; ++row) {
    const char* piece = (row + phase) % 5 == 1 ? "*" : " ";
    screen.MoveCursor(row, 80);
    screen.Write({piece}, kContinue);
    screen.MoveCursor(19 - row, 1);
    screen.Write({piece}, kContinue);
  }
}

void StarBorder(Console& console, const SteadyNow& now) {
  console.SetColours(kLightRed, kBlack);
  while (!console.PollKey().empty()) {
  }
  SteadyClock::time_point due = now();
  for (;;) {
    if (!console.PollKey().empty()) return;
    if (console.KeysEnded()) throw Fault(kInputPastEnd, "keyboard");
    bool keyWaiting = false;
    for (int phase = 1; phase <= kBorderPhases; ++phase) {
      DrawStarPhase(console.screen(), phase);
      // The terminal's pace is the animation's when it is slower than the
      // timer: over a slow link a phase is sent whole before the next one
      // is drawn, and the ticks it missed are not made up.
      console.PresentAndDrain();
      if (keyWaiting) continue;  // the key is answered without a wait
      due = std::max(due + kTimerTick, now());
      keyWaiting = console.AwaitKey(due, now);
    }
  }
}

void TitleScreen(Console& console) {
  console.SetColours(kLightGrey, kBlack);
  console.ClearScreen();
  console.MoveCursor(2, 1);
  console.Write({"                             PITHYDAY CONFIG"});
  console.MoveCursor(18, 1);
  console.Write({"      Press any key to continue"});
  console.MoveCursor(22, 1);
  console.Write({"Press any key to start configuration..."});
  StarBorder(console);
}

void OpenScreen(Console& console) {
  console.SetColours(kYellow, kBlue);
  console.ClearScreen();
  console.MoveCursor(2, 20);
}

void ShortDelay(platform::Clock& clock) {
  const float start = ClockSeconds(clock);
  const float end = start + 0.0125f;
  for (;;) {
    double now = ClockSeconds(clock);
    // Past midnight the clock begins again at 0; counting on from the end of
    // the day keeps the wait short instead of endless.
    if (now < start) now += kSecondsPerDay;
    if (now > end) return;
  }
}

void MainMenu(Utility& utility) {
  Console& console = utility.console;
  for (;;) {
    OpenScreen(console);
    console.Write({"Main Menu"});
    console.SetColours(kBrightWhite);
    console.MoveCursor(7, 12);
    console.Write({"2)  Setup paths and files"});
    console.MoveCursor(9, 12);
    console.Write({"3)  Reindex Quote file(required only for random mode)"});
    console.MoveCursor(11, 12);
    console.Write({"4)  Test system for PITHYDAY compatiblilty"});
    console.MoveCursor(13, 12);
    console.Write({"5)  Exit program"});
    console.MoveCursor(15, 10);
    console.Write({"Please select option: >>"}, kContinue);
    LineEntry(console, "", false, utility.menuAnswer);
    if (utility.menuAnswer == "2") {
      SetupScreen(utility);
    } else if (utility.menuAnswer == "3") {
      Reindex(utility);
    } else if (utility.menuAnswer == "4") {
      CompatibilityTest(utility);
    } else if (utility.menuAnswer == "5") {
      return;
    }
  }
}

int RunUtility(Utility& utility, Text& faultLine) {
  try {
    TitleScreen(utility.console);
    MainMenu(utility);
    utility.channels.CloseAll();
    utility.console.Finish();
    return 0;
  } catch (const Fault& fault) {
    faultLine = FaultLine(fault);
  } catch (const std::bad_alloc&) {
    faultLine = FaultDescription(kOutOfMemory);
  }
  // What was written stays written; nothing is rolled back.
  utility.channels.AbandonAll();
  utility.console.Write({faultLine});
  utility.console.Finish();
  return 2;
}

}  // namespace pithy
