#pragma once

#include <chrono>
#include <string>

#include "app/main_settings.h"
#include "harvest/harvest_run.h"

namespace threadminder {

// What a run that got under way did, for standard output at its end, one "name: value" line
// each: messages written, messages without items (deleted or missing pages), when there were
// any the pages the board answered 404/410 and the 429/503 answers waited out, files written,
// the time it took and the message the next run starts from. `form` is the form after the run.
std::string RunSummaryText(const RunSummary& summary, const MainSettings& form,
                           std::chrono::milliseconds elapsed);

}  // namespace threadminder
