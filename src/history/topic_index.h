#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "history/packed_history_entry.h"

namespace threadminder {

// The entries of a list by topic, output and split kind (url1, url2, out_file, outfile,
// devidekind): what FindHistoryEntry compares with the split box checked, found by hash
// instead of a scan.
class TopicIndex {
 public:
  // Indexes every entry `entries` holds now; later entries join through AddLast.
  explicit TopicIndex(const std::vector<PackedHistoryEntry>& entries);
  TopicIndex(const TopicIndex&) = delete;
  TopicIndex& operator=(const TopicIndex&) = delete;

  // Indexes entries.back(); false, and nothing indexed, when an earlier entry has the same key.
  bool AddLast();

 private:
  // Open addressing: a slot holds its entry's index + 1 (0 when free) and the key's hash, so
  // that probing reads the entries only on a likely match.
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t index_plus_one = 0;
  };
  std::uint64_t HashOf(std::size_t index) const;
  bool SameKey(std::size_t a, std::size_t b) const;
  bool Insert(std::size_t index);
  void Grow();

  const std::vector<PackedHistoryEntry>& entries_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t used_ = 0;
};

}  // namespace threadminder
