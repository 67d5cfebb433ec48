// Menu option 4: the system test (probe file, command interpreter, keyboard
// lights).
#pragma once

#include "setup/utility.h"

namespace pithy {

void CompatibilityTest(Utility& utility);

}  // namespace pithy
