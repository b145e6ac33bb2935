#include "history/topic_index.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "history/history_store.h"

namespace threadminder {

std::size_t TopicIndex::Hash::operator()(std::size_t index) const {
  const PackedHistoryEntry& e = (*entries)[index];
  const std::size_t kind = std::hash<std::u16string_view>()(e.Field(kHistoryDevideKind));
  return static_cast<std::size_t>(e.topic_hash()) ^ (kind * 0x9e3779b97f4a7c15ULL);
}

bool TopicIndex::Equal::operator()(std::size_t a, std::size_t b) const {
  const PackedHistoryEntry& x = (*entries)[a];
  const PackedHistoryEntry& y = (*entries)[b];
  if (x.topic_hash() != y.topic_hash()) return false;
  for (int field :
       {kHistoryUrl1, kHistoryUrl2, kHistoryOutFile, kHistoryOutfile, kHistoryDevideKind}) {
    if (x.Field(field) != y.Field(field)) return false;
  }
  return true;
}

TopicIndex::TopicIndex(const std::vector<PackedHistoryEntry>& entries, std::size_t expected)
    : entries_(entries),
      indexes_(std::max(expected, entries.size()) + 16, Hash{&entries}, Equal{&entries}) {
  for (std::size_t i = 0; i < entries.size(); ++i) indexes_.insert(i);
}

bool TopicIndex::AddLast() { return indexes_.insert(entries_.size() - 1).second; }

}  // namespace threadminder
