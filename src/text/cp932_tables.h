#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace threadminder {

// Lookup tables of code page 932, filled once from iconv and read-only afterwards, so every
// thread shares them without locking.
struct Cp932Tables {
  static constexpr char16_t kNoChar = 0xFFFF;
  static constexpr std::uint16_t kNoCode = 0xFFFF;

  std::array<char16_t, 256> single{};  // one-byte characters; kNoChar where none
  std::vector<char16_t> pair;          // (lead << 8) | trail; kNoChar where unassigned
  std::vector<std::uint16_t> encode;   // code unit -> byte or (lead << 8) | trail; kNoCode
};

const Cp932Tables& GetCp932Tables();

inline bool IsSjisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool IsSjisTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace threadminder
