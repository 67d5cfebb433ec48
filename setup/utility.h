// PITHYSET: the configuration utility's run, title screen and main menu, and
// the pieces its screens share.
#pragma once

#include <chrono>

#include "common/channels.h"
#include "common/config_record.h"
#include "console/console.h"
#include "platform/clock.h"

namespace pithy {

// The tick of the PC's timer: 65536 periods of its 1.193182 MHz clock.
inline constexpr std::chrono::nanoseconds kTimerTick{54'925'494};

// What the utility holds for its whole run. The record and the menu answer
// are shared by every screen behind the menu.
struct Utility {
  Utility(Console& theConsole, Channels& theChannels, platform::Clock& theClock = platform::SystemClock())
      : console(theConsole), channels(theChannels), clock(theClock) {}
  Console& console;
  Channels& channels;
  platform::Clock& clock;
  ConfigRecord record{};  // all zero until a screen reads or defaults it
  Text menuAnswer;
};

// The whole run: title screen, then the main menu until option 5. A fault
// ends it after one line on the screen that describes the fault. Gives the
// exit status: 0 after option 5, 2 after a fault, whose line is also given
// in faultLine.
int RunUtility(Utility& utility, Text& faultLine);

// Title texts, then the star border until a key comes.
void TitleScreen(Console& console);
// Animates the border of asterisks around the title until a key is pressed;
// keys typed before it starts are thrown away, the key that ends it is
// consumed. A phase is drawn on each tick of the PC's timer, about 18 a
// second; in between the program sleeps until the next tick or a key. The
// cycle of five phases in which a key comes is drawn to its end, the rest of
// it at once. kInputPastEnd when the keyboard has gone and no key can come.
void StarBorder(Console& console, const SteadyNow& now = SteadyClock::now);
// One phase (1..5) of the border: rows 1 and 18 and columns 80 and 1 from
// row 2 to row 17, in the current colours.
void DrawStarPhase(Screen& screen, int phase);
// Yellow on blue, cleared, the cursor where the caller writes its heading.
void OpenScreen(Console& console);
// Returns after a very short wait by the clock: until it has moved on by more
// than 12.5 ms, or to its next step if it steps more coarsely.
void ShortDelay(platform::Clock& clock);
// Draws the menu and runs what is chosen, until option 5.
void MainMenu(Utility& utility);

}  // namespace pithy
