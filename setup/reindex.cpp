#include "setup/reindex.h"

namespace pithy {

// Not built yet: the menu is drawn again at once.
void Reindex(Utility& /*utility*/) {}

}  // namespace pithy
