// How the swapping selection sort moves equal keys.
//
// Step i carries the entry at i forward: whenever a strictly newer key turns up at j, the two
// change places, so the newest key's first entry lands at i and each key it passed on the way
// moves to where the next newer one was. For the entries of one key v only the entries with
// newer keys ("newer" below) matter, and each step takes one of those out:
//   - when the first of v and newer (in the current order) is a v entry, that entry moves to
//     just behind the other v entries that stand before the first newer one;
//   - otherwise nothing happens to the v entries.
// So, reading the original order left to right with a queue of v entries: a v entry joins at
// the back; a newer entry moves the front of the queue to its back. Once no newer entry is
// left the queue is the final order of the key's entries. The queue is replayed backwards:
// the last entry to join sat just before the front, and rotations only move the front.
#include "history/exchange_order.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace threadminder {
namespace {

// Marks on the positions 0..n-1: prefix counts and the k-th marked position in O(log n).
class MarkTree {
 public:
  MarkTree(std::size_t n, bool all_marked) : tree_(n + 1, 0) {
    if (!all_marked) return;
    for (std::size_t i = 1; i <= n; ++i) tree_[i] = i & (~i + 1);
  }
  void Add(std::size_t position, int delta) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  // Marks in positions [0, end).
  std::size_t CountBefore(std::size_t end) const {
    long long count = 0;
    for (std::size_t i = end; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return static_cast<std::size_t>(count);
  }
  // Position of the mark with `rank` marks before it.
  std::size_t Select(std::size_t rank) const {
    std::size_t at = 0;
    long long left = static_cast<long long>(rank);
    for (std::size_t step = std::bit_floor(tree_.size() - 1); step > 0; step >>= 1) {
      if (at + step < tree_.size() && tree_[at + step] <= left) {
        at += step;
        left -= tree_[at];
      }
    }
    return at;
  }

 private:
  std::vector<long long> tree_;
};

// Final order of one key's entries (`members`, in original order) into `out`; `newer` marks the
// positions of every entry with a newer key.
void PlaceEqualKeys(std::span<const std::size_t> members, const MarkTree& newer, std::size_t n,
                    std::span<std::size_t> out) {
  const std::size_t k = members.size();
  MarkTree free_slots(k, true);
  std::size_t size = k;
  std::size_t front = 0;  // the queue's front, as a rank among the slots not yet given out
  for (std::size_t t = k; t-- > 0;) {
    const std::size_t next = t + 1 < k ? members[t + 1] : n;
    const std::size_t rotations = newer.CountBefore(next) - newer.CountBefore(members[t] + 1);
    front = (front + size - rotations % size) % size;
    const std::size_t joined = (front + size - 1) % size;  // just before the front: the back
    const std::size_t slot = free_slots.Select(joined);
    free_slots.Add(slot, -1);
    out[slot] = members[t];
    if (front > 0) --front;
    --size;
  }
}

}  // namespace

std::vector<std::size_t> ExchangeSortOrder(std::span<const DateTime> keys) {
  const std::size_t n = keys.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Newest key first; a key's entries stay in their original order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[b] < keys[a]; });
  const std::vector<std::size_t> grouped = order;
  MarkTree newer(n, false);
  for (std::size_t begin = 0; begin < n;) {
    std::size_t end = begin + 1;
    while (end < n && keys[grouped[end]] == keys[grouped[begin]]) ++end;
    const std::span<const std::size_t> members(grouped.data() + begin, end - begin);
    PlaceEqualKeys(members, newer, n, std::span<std::size_t>(order.data() + begin, end - begin));
    for (std::size_t member : members) newer.Add(member, 1);
    begin = end;
  }
  return order;
}

}  // namespace threadminder
