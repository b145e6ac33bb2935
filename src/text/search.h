#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/date_time.h"

namespace threadminder {

// Positions are 1-based; 0 means not found.
inline constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

// The n-th occurrence from the front (n > 0) or from the back (n < 0); overlapping matches count.
std::size_t FindNth(std::u16string_view text, std::u16string_view find, long long n);
// The last occurrence whose first character lies in start..limit.
std::size_t FindLast(std::u16string_view text, std::u16string_view find, std::size_t start = 1,
                     std::size_t limit = kNoLimit);
// Every occurrence, left to right, not overlapping; the replacement is never searched again.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view find,
                          std::u16string_view replacement, bool ignore_case = false);
std::u16string EscapeUrl(std::u16string_view text);
// Each <A ...>text</A> becomes its text; broken link markup is left as it stands.
std::u16string RemoveLinks(std::u16string_view text);
// The visible characters of HTML, for a short preview.
std::u16string StripMarkup(std::u16string_view text);
// 日 月 火 水 木 金 土, or the full-width space U+3000 when there is no valid date.
char16_t WeekdayKanji(const std::optional<DateTime>& value);

// Removes every TAB, CR and LF in place.
void RemoveTabsAndLineBreaks(std::u16string& text);

// ASCII letters upper-cased; nothing else changes.
std::u16string ToUpperAscii(std::u16string_view text);
// Half-width spaces (U+0020 only) removed at both ends.
std::u16string_view TrimSpaces(std::u16string_view text);

}  // namespace threadminder
