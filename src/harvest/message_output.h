#pragma once

#include "harvest/run_context.h"

namespace threadminder {

enum class OutputOutcome { Written, EndRun, Aborted };

// Writes the current message: names the output after the topic on the first message, decides
// the split, switches the file and appends the message, each failed step going through the
// run's error handling (Retry repeats it, Ignore goes on with the next, Abort ends the run).
OutputOutcome OutputMessage(RunContext& context);

}  // namespace threadminder
