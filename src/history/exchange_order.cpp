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
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

namespace threadminder {
namespace {

// Marks on the positions 0..n-1: prefix counts and the k-th marked position in O(log n).
class MarkTree {
 public:
  MarkTree(std::size_t n, bool all_marked) : tree_(n + 1, 0) {
    if (!all_marked) return;
    for (std::size_t i = 1; i <= n; ++i) tree_[i] = static_cast<std::int32_t>(i & (~i + 1));
  }
  void Add(std::size_t position, int delta) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  // Marks in positions [0, end).
  std::size_t CountBefore(std::size_t end) const {
    std::size_t count = 0;
    for (std::size_t i = end; i > 0; i -= i & (~i + 1)) count += static_cast<std::size_t>(tree_[i]);
    return count;
  }
  // Position of the mark with `rank` marks before it.
  std::size_t Select(std::size_t rank) const {
    std::size_t at = 0;
    std::size_t left = rank;
    for (std::size_t step = std::bit_floor(tree_.size() - 1); step > 0; step >>= 1) {
      if (at + step < tree_.size() && static_cast<std::size_t>(tree_[at + step]) <= left) {
        at += step;
        left -= static_cast<std::size_t>(tree_[at]);
      }
    }
    return at;
  }

 private:
  std::vector<std::int32_t> tree_;  // counts stay below the number of entries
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

// The order of `keys` as one number per key, when every part fits: nullopt otherwise.
std::optional<std::vector<std::int64_t>> PackedKeys(std::span<const DateTime> keys) {
  std::vector<std::int64_t> packed(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const DateTime& k = keys[i];
    const auto small = [](int part, int limit) { return part >= 0 && part < limit; };
    if (!small(k.month, 64) || !small(k.day, 64) || !small(k.hour, 256) || !small(k.minute, 64) ||
        !small(k.second, 64)) {
      return std::nullopt;
    }
    packed[i] = static_cast<std::int64_t>(k.year) * (std::int64_t{1} << 32) +
                ((k.month << 26) | (k.day << 20) | (k.hour << 12) | (k.minute << 6) | k.second);
  }
  return packed;
}

// Indexes newest key first, a key's entries in their original order; sorted as (key, index)
// pairs side by side rather than as indexes into the keys, so that no step jumps around memory.
template <typename Key>
std::vector<std::size_t> NewestFirst(std::span<const Key> keys) {
  struct Item {
    Key key;
    std::size_t index;
  };
  std::vector<Item> items(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) items[i] = {keys[i], i};
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return b.key < a.key || (a.key == b.key && a.index < b.index);
  });
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = items[i].index;
  return order;
}

// NewestFirst for packed keys in linear time: a least-significant-digit radix sort, stable, so
// equal keys keep their original order; digits that every key shares are skipped.
std::vector<std::size_t> NewestFirst(const std::vector<std::int64_t>& packed) {
  constexpr int kBits = 11;
  constexpr int kDigits = (64 + kBits - 1) / kBits;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  struct Item {
    std::uint64_t key;  // ascending order of this is newest first
    std::size_t index;
  };
  const std::size_t n = packed.size();
  std::vector<Item> items(n);
  std::vector<std::array<std::size_t, kBuckets>> counts(kDigits);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t key = ~(static_cast<std::uint64_t>(packed[i]) ^ (std::uint64_t{1} << 63));
    items[i] = {key, i};
    for (int d = 0; d < kDigits; ++d) ++counts[d][(key >> (d * kBits)) & (kBuckets - 1)];
  }
  std::vector<Item> spare(n);
  for (int d = 0; d < kDigits; ++d) {
    std::array<std::size_t, kBuckets>& count = counts[d];
    if (n == 0 || count[(items[0].key >> (d * kBits)) & (kBuckets - 1)] == n) continue;
    std::size_t at = 0;
    for (std::size_t& c : count) at += std::exchange(c, at);
    for (const Item& item : items)
      spare[count[(item.key >> (d * kBits)) & (kBuckets - 1)]++] = item;
    items.swap(spare);
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = items[i].index;
  return order;
}

}  // namespace

std::vector<std::size_t> ExchangeSortOrder(std::span<const DateTime> keys) {
  const std::size_t n = keys.size();
  const std::optional<std::vector<std::int64_t>> packed = PackedKeys(keys);
  const std::vector<std::size_t> grouped = packed ? NewestFirst(*packed) : NewestFirst(keys);
  const auto same_key = [&](std::size_t a, std::size_t b) {
    return packed ? (*packed)[a] == (*packed)[b] : keys[a] == keys[b];
  };
  std::vector<std::size_t> order = grouped;
  // Only keys held by several entries move, and only marks made before them are read: past the
  // last such key nothing is left to do.
  std::size_t last_shared = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (same_key(grouped[i - 1], grouped[i])) last_shared = i;
  }
  MarkTree newer(n, false);
  for (std::size_t begin = 0; begin < last_shared;) {
    std::size_t end = begin + 1;
    while (end < n && same_key(grouped[end], grouped[begin])) ++end;
    const std::span<const std::size_t> members(grouped.data() + begin, end - begin);
    // A key held by one entry only: nothing to rearrange.
    if (members.size() > 1) {
      PlaceEqualKeys(members, newer, n, std::span<std::size_t>(order.data() + begin, end - begin));
    }
    for (std::size_t member : members) newer.Add(member, 1);
    begin = end;
  }
  return order;
}

}  // namespace threadminder
