// The target list: every target gets a copy of its source with the first
// marker line replaced by the quote block and the credit line of its style.
#pragma once

#include "publisher/run_state.h"

namespace pithy {

// Composes the quote block on state.quote into state.block, and the credit lines, then handles
// every line of PITHYDAY.FIL.
void PublishTargets(RunState& state);

}  // namespace pithy
