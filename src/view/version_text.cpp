/*
 * Gathers the facts the version box shows and turns them into its text. ReadSystemFacts asks the
 * system for the host and user names, reads the whole meminfo file and hands that text to
 * ReadMemInfo, which keeps MemTotal, MemAvailable, SwapTotal and SwapFree as byte counts.
 * VersionText then builds CR LF separated lines from a SystemFacts, grouping byte counts with
 * FormatByteCount and computing usage with UsagePercent. A meminfo file that cannot be opened
 * reads as empty text, so all four counts stay 0.
 */
#include "view/version_text.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_info.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

// Ceiling for every count: parsing and adding stop here instead of wrapping round.
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();

// Widens each byte to one UTF-16 unit, which is right only for ASCII, such as the decimal digits
// std::to_string produces.
std::u16string Ascii(const std::string& digits) {
  return std::u16string(digits.begin(), digits.end());
}

// Saturates rather than wraps: a nonsense line must not turn into a small count.
std::uint64_t AddCounts(std::uint64_t a, std::uint64_t b) {
  return a > kMaxCount - b ? kMaxCount : a + b;
}

// The count of one "Key:   1234 kB" line in bytes.
std::uint64_t LineBytes(std::string_view rest) {
  // Blanks after the colon are skipped; a line holding only blanks counts 0.
  std::size_t i = rest.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0;
  std::uint64_t value = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(rest[i] - '0');
    // The check comes before multiplying so that value * 10 + digit can never pass kMaxCount; any
    // longer number gives kMaxCount.
    if (value > (kMaxCount - digit) / 10) return kMaxCount;
    value = value * 10 + digit;
  }
  // Only a "kB" unit scales the number: "  1234 kB" gives 1234 * 1024 = 1263616 bytes, while a
  // line with no unit keeps its bare number.
  const std::size_t unit = rest.find_first_not_of(" \t", i);
  if (unit != std::string_view::npos && rest.substr(unit).starts_with("kB"))
    return value > kMaxCount / 1024 ? kMaxCount : value * 1024;
  return value;
}

// Whole percent of `total` in use, exact for any 64-bit counts (a double rounds 1 - 4/5 below
// 0.2, for instance).
unsigned UsagePercent(std::uint64_t total, std::uint64_t available) {
  if (total == 0 || available >= total) return 0;
  // 128 bits because used * 100 can overflow 64 bits; the division truncates, so total 3 and
  // available 1 give 200 / 3 = 66.
  const unsigned __int128 used = total - available;
  return static_cast<unsigned>(used * 100 / total);
}

std::optional<std::u16string> ComputerName() {
  // The buffer is zero-filled and gethostname gets one byte less than its size, so even a
  // truncated name still ends in a zero.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
  return FromUtf8(name);
}

std::optional<std::u16string> UserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it gives no limit; 16384 bytes are then used for the entry's strings.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A failed call, no entry for the effective user, or an empty name all leave the user name out.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_name == nullptr || found->pw_name[0] == '\0')
    return std::nullopt;
  return FromUtf8(found->pw_name);
}

}  // namespace

SystemFacts ReadSystemFacts(const char* meminfo_path) {
  SystemFacts facts;
  facts.computer_name = ComputerName();
  facts.user_name = UserName();
  std::ifstream in(meminfo_path, std::ios::binary);
  const std::string meminfo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReadMemInfo(meminfo, facts);
  return facts;
}

void ReadMemInfo(std::string_view meminfo, SystemFacts& facts) {
  std::uint64_t mem_total = 0, mem_available = 0, swap_total = 0, swap_free = 0;
  while (!meminfo.empty()) {
    const std::size_t end = meminfo.find('\n');
    const std::string_view line = meminfo.substr(0, end);
    // A last line without "\n" is still read, and a key that appears twice keeps its later value.
    meminfo = end == std::string_view::npos ? std::string_view() : meminfo.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, colon);
    const std::string_view rest = line.substr(colon + 1);
    if (key == "MemTotal") {
      mem_total = LineBytes(rest);
    } else if (key == "MemAvailable") {
      mem_available = LineBytes(rest);
    } else if (key == "SwapTotal") {
      swap_total = LineBytes(rest);
    } else if (key == "SwapFree") {
      swap_free = LineBytes(rest);
    }
  }
  facts.total_physical = mem_total;
  facts.available_physical = mem_available;
  // Virtual memory is RAM plus swap, saturating: 8 GiB of memory and 2 GiB of swap give 10 GiB.
  facts.total_virtual = AddCounts(mem_total, swap_total);
  facts.available_virtual = AddCounts(mem_available, swap_free);
}

std::u16string FormatByteCount(std::uint64_t bytes) {
  const std::string digits = std::to_string(bytes);
  std::u16string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it: 1263616 becomes
    // "1,263,616".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
    out += static_cast<char16_t>(digits[i]);
  }
  return out;
}

std::u16string VersionText(const SystemFacts& facts, int current_year) {
  std::u16string text = kAppName;
  text += u" Version ";
  text += kAppVersion;
  text += u" (Rev:" + Ascii(std::to_string(kAppRevision)) + u")\r\n";
  text += u"Copyright (C) 2001-" + Ascii(std::to_string(current_year)) +
          u" Threadminder developers\r\n\r\n";
  // Each name line appears only when that name was found; the blank line after the user name
  // leaves with it.
  if (facts.computer_name) text += u"コンピュータ名 : " + *facts.computer_name + u"\r\n";
  if (facts.user_name) text += u"ユーザー名 : " + *facts.user_name + u"\r\n\r\n";
  text += u"全物理メモリ : " + FormatByteCount(facts.total_physical) + u"Byte\r\n";
  text += u"空き物理メモリ : " + FormatByteCount(facts.available_physical) + u"Byte\r\n";
  text += u"メモリ使用率 : " +
          Ascii(std::to_string(UsagePercent(facts.total_physical, facts.available_physical))) +
          u"%\r\n";
  text += u"全仮想メモリ : " + FormatByteCount(facts.total_virtual) + u"Byte\r\n";
  text += u"空き仮想メモリ : " + FormatByteCount(facts.available_virtual) + u"Byte\r\n";
  // The last line gets no CR LF of its own.
  text += u"仮想ﾒﾓﾘ使用率 : " +
          Ascii(std::to_string(UsagePercent(facts.total_virtual, facts.available_virtual))) + u"%";
  return text;
}

}  // namespace threadminder
