#pragma once

#include "harvest/run_context.h"

namespace threadminder {

enum class StartOutcome { Go, Refused, Aborted };

// Prepares the run's state for the loop once the definitions are loaded: counters, the topic's
// place in the history (continuing its file numbering), the append question for an existing
// output file, the HTTP client and the first message number. Refused: a No or a network
// setting ended the run; Aborted: the user gave up on a failing file test.
StartOutcome StartRun(RunContext& context);

// The probe / future history entry of the run: the topic and output as the form names them.
HistoryEntry MakeHistoryProbe(const MainSettings& form);

}  // namespace threadminder
