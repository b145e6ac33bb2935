#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "text/date_time.h"

namespace threadminder {

// Where the swapping selection sort of the history window (for i, for j >= i: swap when key i is
// strictly older than key j) puts each entry: result[k] is the index of the entry that ends at
// position k. Equal keys end in exactly the order that sort leaves them in, found in
// O(n log n) instead of its O(n^2) swaps.
std::vector<std::size_t> ExchangeSortOrder(std::span<const DateTime> keys);

}  // namespace threadminder
