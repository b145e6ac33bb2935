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

// Looks the topic up in the history by the form's current names. Found: history_index points at
// the entry and the split series goes on from its file_seq and file_count. False when not found.
bool FindTopicInHistory(RunContext& context);

}  // namespace threadminder
