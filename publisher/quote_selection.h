// Choosing today's quote number and finding that quote in the quote file.
#pragma once

#include "publisher/run_state.h"

namespace pithy {

// Chooses the quote number (stored at once in sequential mode), closes the
// configuration file, tells the console, opens the quote file and finds the
// quote. Leaves the quote text in state.quote and the quote file open.
// Running out of quotes stores LastQuote 0 and throws RestartRun; on a pass
// that is already a restart it ends the run instead, since another pass would
// run out the same way.
void SelectQuote(RunState& state);

}  // namespace pithy
