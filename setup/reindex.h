// Menu option 3: counting the quote file's quotes into QuoteCount.
#pragma once

#include "setup/utility.h"

namespace pithy {

void Reindex(Utility& utility);

}  // namespace pithy
