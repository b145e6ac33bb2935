#pragma once

#include <string>
#include <vector>

#include "harvest/harvest_run.h"
#include "harvest/run_state.h"

namespace threadminder {

// Everything one pass of a run works on: the form it reads and corrects, the history, the
// front end and the run's own state.
struct RunContext {
  MainSettings& form;
  HistoryStore& history;
  const AppLocation& where;
  RunHost& host;
  HarvestRunState& run;
  std::vector<std::u16string> files_written;
};

// Where the run stands, for the front end's progress bar.
RunProgress CurrentProgress(const RunContext& context);
// Reports progress, then lets the event loop run once.
void PumpRun(RunContext& context);
// Reports progress, lets the event loop run once and sleeps; a negative time sleeps not at all.
void PumpAndSleep(RunContext& context, double seconds);
// Whole seconds since the run started.
long long SecondsSinceStart(const RunContext& context);
// Plain decimal text of a number.
std::u16string NumberText(double value);

}  // namespace threadminder
