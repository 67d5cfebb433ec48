// Menu option 2: the setup screen, where PITHYDAY.CFG is created and its
// fields are edited.
#pragma once

#include "setup/utility.h"

namespace pithy {

// Shown below the fields while QuotePath names no file.
inline constexpr char kNoQuoteFileWarning[] =
    "Warning: no such file (yet): PITHYDAY and option 3 need the quote file there.";

// Opens PITHYDAY.CFG (a file that is not exactly one record long gets the
// default record at once), edits the record in memory by choices 1 to 6, and
// on choice 9 writes it back if the sysop says so.
void SetupScreen(Utility& utility);

}  // namespace pithy
