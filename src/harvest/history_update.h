#pragma once

#include "harvest/run_context.h"

namespace threadminder {

// Index of the history entry the run's ending updates: the one found at start-up, else the
// topic under the output's present name (it may have been named after the topic since); -1
// when the ending would add one.
int EntryToUpdate(const RunContext& context);

// Stores the run's values into `entry` (fields 1 to 24; the comment is left alone), adding
// this run's count and seconds to the totals the entry already holds.
void FillHistoryEntry(const RunContext& context, HistoryEntry& entry);

// Adds or updates the topic's history entry with the run's final values.
void UpdateHistoryEntry(RunContext& context);

}  // namespace threadminder
