#pragma once

#include <cstring>
#include <string_view>

namespace threadminder {

// Equality of two texts through memcmp. The standard library compares char16_t strings one
// character at a time, and the journal, the output and the settings keys compare dozens of
// unchanged values, paths and keys after every message.
inline bool SameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

}  // namespace threadminder
