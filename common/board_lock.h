// The board's lock: one program at a time changes a board. The publisher
// holds it for its whole run, and pithyset's set and reindex while they
// change PITHYDAY.CFG, so that neither meets the other's configuration half
// done. The lock is on the board's directory, the one thing of the board
// that no program replaces (pithyset renames a new PITHYDAY.CFG into place,
// and a lock on the old file would keep nobody out of the new one).
#pragma once

#include <chrono>

namespace pithy {

// The board is the current directory.
inline constexpr char kBoardDirectory[] = ".";

// How long a program waits for another to let the board go.
constexpr std::chrono::milliseconds kDefaultLockWait = std::chrono::seconds(60);

// The wait that the setting PITHYDAY_LOCK_WAIT asks for: a whole number of
// seconds; unset, or anything else, is the default of 60 seconds.
std::chrono::milliseconds LockWaitSetting(const char* setting);

// The warning, after "PROGRAM: warning: ", when the board's directory cannot
// be read, and so cannot be locked: the program goes on without the lock.
inline constexpr char kBoardUnlockedWarning[] =
    "the board directory cannot be read, so it is not locked: programs that change the board at the same "
    "time are not kept apart";

}  // namespace pithy
