#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "harvest/harvest_run.h"
#include "harvest/output_io.h"
#include "harvest/run_journal.h"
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
  // The same paths, to tell in constant time whether a file is listed already.
  std::unordered_set<std::u16string> files_listed = {};
  // The run's last journaled state; `journal_written` once the journal file exists. The file
  // stays open while the run appends a record per message.
  RunJournal journal = {};
  // The state the journal file's last record leaves: the next record carries only the change.
  RunJournal journal_base = {};
  bool journal_written = false;
  // The probe (the topic's compared fields) the history was last found not to hold, with the
  // history's size and whether the split kind was compared then, so that the journal does not
  // search it again after every message.
  std::optional<HistoryEntry> journal_absent_probe = {};
  std::size_t journal_absent_count = 0;
  bool journal_absent_kind = false;
  OutputFile journal_file = {};
  std::uint64_t journal_size = 0;
  bool history_saved = true;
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
