#pragma once

#include <string>
#include <vector>

#include "app/definition_lists.h"
#include "app/main_settings.h"
#include "harvest/harvest_run.h"
#include "history/history_store.h"
#include "history/watch_list.h"

namespace threadminder {

// How one followed topic went.
struct RefreshedTopic {
  enum class Outcome { Completed, UpToDate, Stopped, Aborted, Refused, NoDefinition };
  std::u16string title;  // the topic's title, or its url1 when it has none
  Outcome outcome = Outcome::Refused;
  long long messages = 0;  // messages handled
  std::size_t files = 0;   // output and index files written
  std::u16string reason;   // the last message shown, when the topic did not complete
};

// Continues each topic of `keys` (WatchList keys) to its newest message, one after another,
// with the topic's own settings from its history entry, as "set the entry into the main window,
// then run" would. A topic whose board or output definition is gone is not run. `base` is the
// main window's settings: when it names one of the topics, its range moves on with it, so the
// next ordinary run does not fetch those messages again.
std::vector<RefreshedTopic> RefreshFollowedTopics(const std::vector<std::u16string>& keys,
                                                  MainSettings& base, HistoryStore& history,
                                                  const AppLocation& where,
                                                  const DefinitionList<BoardListEntry>& boards,
                                                  const DefinitionList<OutputListEntry>& outputs,
                                                  RunHost& host);

// One summary line: title, then new messages and files, or the reason it stopped.
std::u16string RefreshLine(const RefreshedTopic& topic);

}  // namespace threadminder
