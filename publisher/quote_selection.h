// Choosing today's quote number and finding that quote in the quote file.
#pragma once

#include <cstdint>

#include "common/random.h"
#include "platform/clock.h"
#include "publisher/run_state.h"

namespace pithy {

// The quote number of a random-mode pass, 1 to count (count >= 1). The seed
// mixes the whole date and the clock's seconds, as DateText and ClockSeconds
// give them, with the pass (1, or 2 after a restart): every day and every
// moment of a day draws afresh. A number that ran out on the pass before
// (exhausted) is not drawn again while the count leaves another.
std::int32_t DrawQuoteNumber(platform::Clock& clock, Random& random, std::int32_t count, int pass,
                             long exhausted);

// Chooses the quote number (stored at once in sequential mode), closes the
// configuration file, tells the console, opens the quote file and finds the
// quote. Leaves the quote text in state.quote and the quote file open.
// Running out of quotes stores LastQuote 0 and throws RestartRun with the
// complete quotes counted (in random mode, after one warning line when
// QuoteCount is larger than the file's quotes); the restarted pass of random
// mode draws from those. On a pass that is already a restart it ends the run
// instead, since another pass would run out the same way.
void SelectQuote(RunState& state);

}  // namespace pithy
