#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "history/packed_history_entry.h"

namespace threadminder {

// The entries of a list by topic, output and split kind (url1, url2, out_file, outfile,
// devidekind): what FindHistoryEntry compares with the split box checked, found by hash
// instead of a scan.
class TopicIndex {
 public:
  // Indexes every entry `entries` holds now; later entries join through AddLast. Room is made
  // for `expected` entries in all.
  TopicIndex(const std::vector<PackedHistoryEntry>& entries, std::size_t expected);
  TopicIndex(const TopicIndex&) = delete;
  TopicIndex& operator=(const TopicIndex&) = delete;

  // Indexes entries.back(); false, and nothing indexed, when an earlier entry has the same key.
  bool AddLast();

 private:
  struct Hash {
    const std::vector<PackedHistoryEntry>* entries;
    std::size_t operator()(std::size_t index) const;
  };
  struct Equal {
    const std::vector<PackedHistoryEntry>* entries;
    bool operator()(std::size_t a, std::size_t b) const;
  };

  const std::vector<PackedHistoryEntry>& entries_;
  std::unordered_set<std::size_t, Hash, Equal> indexes_;
};

}  // namespace threadminder
