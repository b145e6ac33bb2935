#pragma once

#include <cstdint>

namespace threadminder {

// Lookup tables of code page 932, generated from glibc iconv when the program is built
// (tools/cp932_tables), so nothing is converted at start-up and every thread may read them.
inline constexpr char16_t kCp932NoChar = 0xFFFF;
inline constexpr std::uint16_t kCp932NoCode = 0xFFFF;

// One-byte characters; kCp932NoChar where none (and for lead bytes).
extern const char16_t kCp932Single[0x100];
// Indexed by (lead << 8) | trail; kCp932NoChar where unassigned.
extern const char16_t kCp932Pair[0x10000];
// Code unit -> byte, or (lead << 8) | trail; kCp932NoCode where code page 932 has none.
extern const std::uint16_t kCp932Encode[0x10000];

inline bool IsSjisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool IsSjisTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace threadminder
