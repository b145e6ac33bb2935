#pragma once

#include "harvest/run_context.h"

namespace threadminder {

// The message loop from the first message number to the last (or the newest), with every
// ending: completion, cancel, stops and aborts.
RunResult RunHarvestLoop(RunContext& context);

}  // namespace threadminder
