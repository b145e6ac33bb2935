#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace threadminder {

// Code page 932 as glibc iconv converts it, one character at a time.
struct Cp932FromIconv {
  static constexpr char16_t kNoChar = 0xFFFF;
  static constexpr std::uint16_t kNoCode = 0xFFFF;

  std::array<char16_t, 0x100> single{};  // one-byte characters; kNoChar where none
  std::vector<char16_t> pair;            // (lead << 8) | trail; kNoChar where unassigned
  std::vector<std::uint16_t> encode;     // code unit -> byte or (lead << 8) | trail; kNoCode
};

// nullopt when iconv cannot convert between CP932 and UTF-16LE.
std::optional<Cp932FromIconv> ReadCp932FromIconv();

}  // namespace threadminder
