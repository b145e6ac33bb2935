/*
 * Indexes a vector of packed history entries by a five-field key, so a duplicate is found by
 * hashing instead of by comparing with every entry. The constructor and AddLast both go through
 * Insert, which probes an open-addressed table, compares full keys only when the stored hashes
 * match, and doubles the table through Grow once it is over half full.
 */
#include "history/topic_index.h"

#include <bit>
#include <functional>
#include <string_view>
#include <utility>

#include "history/history_store.h"

namespace threadminder {

TopicIndex::TopicIndex(const std::vector<PackedHistoryEntry>& entries)
    : entries_(entries), slots_(std::bit_ceil(2 * entries.size() + 16)) {
  for (std::size_t i = 0; i < entries.size(); ++i) Insert(i);
}

std::uint64_t TopicIndex::HashOf(std::size_t index) const {
  const PackedHistoryEntry& e = entries_[index];
  const std::uint64_t kind = std::hash<std::u16string_view>()(e.Field(kHistoryDevideKind));
  return e.topic_hash() ^ (kind * 0x9e3779b97f4a7c15ULL);
}

bool TopicIndex::SameKey(std::size_t a, std::size_t b) const {
  const PackedHistoryEntry& x = entries_[a];
  const PackedHistoryEntry& y = entries_[b];
  for (int field :
       {kHistoryUrl1, kHistoryUrl2, kHistoryOutFile, kHistoryOutfile, kHistoryDevideKind}) {
    if (x.Field(field) != y.Field(field)) return false;
  }
  return true;
}

bool TopicIndex::Insert(std::size_t index) {
  const std::uint64_t hash = HashOf(index);
  const std::size_t mask = slots_.size() - 1;
  // Linear probing always ends because the table is kept at most half full, so a free slot exists.
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.index_plus_one == 0) {
      slot = {hash, index + 1};
      ++used_;
      if (2 * used_ > slots_.size()) Grow();
      return true;
    }
    if (slot.hash == hash && SameKey(slot.index_plus_one - 1, index)) return false;
  }
}

void TopicIndex::Grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(2 * slots_.size()));
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.index_plus_one == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].index_plus_one != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

bool TopicIndex::AddLast() { return Insert(entries_.size() - 1); }

}  // namespace threadminder
