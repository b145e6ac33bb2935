#include "history/topic_index.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace threadminder {

std::size_t TopicIndex::Hash::operator()(std::size_t index) const {
  const HistoryEntry& e = (*entries)[index];
  std::size_t seed = 0;
  for (const std::u16string* field : {&e.url1, &e.url2, &e.out_file, &e.outfile, &e.devidekind}) {
    const std::size_t h = std::hash<std::u16string_view>()(*field);
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}

bool TopicIndex::Equal::operator()(std::size_t a, std::size_t b) const {
  const HistoryEntry& x = (*entries)[a];
  const HistoryEntry& y = (*entries)[b];
  return x.url1 == y.url1 && x.url2 == y.url2 && x.out_file == y.out_file &&
         x.outfile == y.outfile && x.devidekind == y.devidekind;
}

TopicIndex::TopicIndex(const std::vector<HistoryEntry>& entries, std::size_t expected)
    : entries_(entries),
      indexes_(std::max(expected, entries.size()) + 16, Hash{&entries}, Equal{&entries}) {
  for (std::size_t i = 0; i < entries.size(); ++i) indexes_.insert(i);
}

bool TopicIndex::AddLast() { return indexes_.insert(entries_.size() - 1).second; }

}  // namespace threadminder
