// A publisher killed at any moment leaves every destination either as it was
// or complete: never half written, never empty; the next run leaves no
// temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "tests/publisher/run_publisher.h"

namespace pithy::e2e {
namespace {

constexpr int kTargets = 400;

std::string Destination(int i) {
  std::string name = "D";
  name += std::to_string(i);
  name += ".BBS";
  return name;
}

void SetUpBoard(const Board& board) {
  board.WriteConfig(BoardConfig('s', 1));
  board.Write("QUOTES.TXT", "Be kind.\r\n\r\n");
  std::string screen;
  for (int line = 0; line < 200; ++line)
    screen += "A line of the board's screen, number " + std::to_string(line) + "\r\n";
  board.Write("S.SRC", screen + "[QUOTE]\r\n" + screen);
  std::string targets;
  for (int i = 0; i < kTargets; ++i) targets += "S.SRC," + Destination(i) + ",[QUOTE],0\r\n";
  board.Write("PITHYDAY.FIL", targets);
  for (int i = 0; i < kTargets; ++i) board.Write(Destination(i), "yesterday's screen\r\n");
}

TEST(AtomicReplacementTest, KilledRunsLeaveOldOrCompleteDestinations) {
  // The kill moments are spread over the length of a whole run, measured
  // here: a slow board or an emulator takes many times as long as a fast
  // machine, and fixed moments would all fall before the first destination.
  Board reference;
  SetUpBoard(reference);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(reference.Run({}).status, 0);
  const long runMicroseconds = static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
          .count());
  const std::string complete = reference.Read(Destination(0));
  ASSERT_NE(complete.find("Be kind."), std::string::npos);

  constexpr int kAttempts = 12;
  int sawOld = 0;
  int sawComplete = 0;
  int temporariesLeft = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Board board;
    SetUpBoard(board);
    board.RunKilledAfter(runMicroseconds * (2 * attempt + 1) / (2 * kAttempts));
    int firstOld = kTargets;
    for (int i = 0; i < kTargets; ++i) {
      const std::string bytes = board.Read(Destination(i));
      if (bytes == complete) {
        ++sawComplete;
      } else {
        ASSERT_EQ(bytes, "yesterday's screen\r\n") << "attempt " << attempt << ", target " << i;
        ++sawOld;
        firstOld = std::min(firstOld, i);
      }
    }
    const auto left = board.NamesStartingWith(".");
    temporariesLeft += static_cast<int>(left.size());
    for (const auto& name : left) EXPECT_EQ(name.substr(0, 10), ".pithyday-") << "named for the program";

    // The next run, over the targets up to the one the killed run was
    // writing (the whole list would only take longer), leaves none behind.
    std::string targets;
    for (int i = 0; i <= std::min(firstOld, kTargets - 1); ++i) {
      targets += "S.SRC," + Destination(i) + ",[QUOTE],0\r\n";
    }
    board.Write("PITHYDAY.FIL", targets);
    const Outcome next = board.Run({});
    ASSERT_EQ(next.status, 0) << next.screen;
    EXPECT_EQ(board.NamesStartingWith("."), std::vector<std::string>{}) << "attempt " << attempt;
  }
  std::cout << kAttempts << " kills over a run of " << runMicroseconds / 1000 << " ms left "
            << temporariesLeft << " temporaries; the next runs left none\n";
  // The kills must have come in the middle of the list at least sometimes.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawComplete, 0);
}

}  // namespace
}  // namespace pithy::e2e
