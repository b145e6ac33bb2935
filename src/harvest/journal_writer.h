#pragma once

#include <string>
#include <string_view>

#include "harvest/run_context.h"

namespace threadminder {

// The run's journal in the home folder, replaced (without fsync) at each step that changes the
// output, so a run that never reaches its ending can be brought to its last complete message.

// The state at the run's start: nothing handled yet. Writes nothing.
void BeginJournal(RunContext& context);

// Before the run enters `target`: the last state plus `target` and its index file as they are
// now, so that whatever entering does to them can be undone.
RunCondition JournalBeforeEntering(RunContext& context, std::u16string_view target);

// After the message msg_no was handled (written, or left out as empty): the file, its offset
// and footer, the counters, and the history entry and settings a stop at this point would save.
RunCondition JournalAfterMessage(RunContext& context);

// At the ending, once the history entry and the form hold their final values: those values, so
// a start after saves that failed brings the history and tmind.ini to them. Nothing when the run
// wrote no journal.
RunCondition JournalRunEnding(RunContext& context);

// Removes the journal; false with the system's reason in `error` when it stays.
bool RemoveJournal(RunContext& context, std::u16string* error);

}  // namespace threadminder
