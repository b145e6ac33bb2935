#pragma once

#include "harvest/run_context.h"

namespace threadminder {

// The endings of a run. Each saves the history as its last step.
// Completed: footer, history entry, from = to = next message; offers to show the result.
RunResult CompleteRun(RunContext& context);
// Stopped: when anything was handled, footer, history entry and from = `next_start`.
RunResult StopRun(RunContext& context, long long next_start);
// Stopped by Cancel: tells the user how far the run came, then stops.
RunResult CancelRun(RunContext& context);
// Stopped by the run itself (data error, newest number): status line, then stops.
RunResult StopRunWithStatus(RunContext& context);
// Aborted from an error dialog; what was written so far is closed as after a stop.
RunResult AbortRun(RunContext& context);
// Newest-message mode found nothing after the topic's last message: nothing is written, the
// history entry and the form's range stay as they were.
RunResult EndUpToDate(RunContext& context);
// Ended at once by a refusal or a No: nothing more is written.
RunResult EndRunAtOnce(RunContext& context);

// "処理中断 MSG:<msg_no - 1>まで処理済み".
std::u16string InterruptedStatus(long long msg_no);

}  // namespace threadminder
