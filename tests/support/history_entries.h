/*
 * Builds a HistoryStore by appending the entries in order, and reads one back as a vector by
 * taking Entry(i) for each i below size().
 */
#pragma once

#include <vector>

#include "history/history_store.h"

namespace threadminder::testing {

inline HistoryStore StoreOf(const std::vector<HistoryEntry>& entries) {
  HistoryStore store;
  for (const HistoryEntry& entry : entries) store.Append(entry);
  return store;
}

inline std::vector<HistoryEntry> EntriesOf(const HistoryStore& store) {
  std::vector<HistoryEntry> entries;
  for (std::size_t i = 0; i < store.size(); ++i) entries.push_back(store.Entry(i));
  return entries;
}

}  // namespace threadminder::testing
