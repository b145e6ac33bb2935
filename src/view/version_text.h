#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace threadminder {

// The computer facts the version box shows; 64-bit byte counts.
struct SystemFacts {
  std::optional<std::u16string> computer_name;
  std::optional<std::u16string> user_name;
  std::uint64_t total_physical = 0;
  std::uint64_t available_physical = 0;
  std::uint64_t total_virtual = 0;  // memory + swap
  std::uint64_t available_virtual = 0;
};

inline constexpr char16_t kVersionTitle[] = u"Threadminder　バージョン情報";
inline constexpr int kAppRevision = 0;

// gethostname, the user's passwd entry and /proc/meminfo (`meminfo_path` for tests).
SystemFacts ReadSystemFacts(const char* meminfo_path = "/proc/meminfo");
// /proc/meminfo's text to the four counts (kB lines to bytes); missing lines count 0.
void ReadMemInfo(std::string_view meminfo, SystemFacts& facts);
// Digits grouped by three with ","; "0" for zero.
std::u16string FormatByteCount(std::uint64_t bytes);
// The version box's text; a total of 0 gives a usage of 0%.
std::u16string VersionText(const SystemFacts& facts, int current_year);

}  // namespace threadminder
