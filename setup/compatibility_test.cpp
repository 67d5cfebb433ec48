#include "setup/compatibility_test.h"

namespace pithy {

// Not built yet: the menu is drawn again at once.
void CompatibilityTest(Utility& /*utility*/) {}

}  // namespace pithy
