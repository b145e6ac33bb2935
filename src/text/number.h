#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace threadminder {

// The leading decimal number of the text (sign, digits, fraction, exponent; spaces, tabs and
// line feeds before and inside it skipped); 0 when there is none. '.' whatever the locale.
double ReadNumber(std::u16string_view text);
// The whole text is one number, spaces around it allowed.
bool IsNumeric(std::u16string_view text);
// Rounded half to even and saturated to the range of T (non-finite gives T's minimum, so a
// range check fails).
template <typename T>
T RoundToWhole(double value);
// Shortest decimal text that reads back as the same number ("60.5", "101", "-3").
std::u16string FormatNumber(double value);
// Plain decimal, zero-padded on the left to at least `digits` digits.
std::u16string FormatPadded(long long value, int digits);

extern template std::int16_t RoundToWhole<std::int16_t>(double);
extern template std::int32_t RoundToWhole<std::int32_t>(double);
extern template std::int64_t RoundToWhole<std::int64_t>(double);

}  // namespace threadminder
