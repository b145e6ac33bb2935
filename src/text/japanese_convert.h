#pragma once

#include <string>
#include <string_view>

namespace threadminder {

// ISO-2022-JP page bytes to text through Shift_JIS.
std::u16string JisToSjis(std::string_view bytes);
// EUC-JP page bytes to text through Shift_JIS; half-width katakana become full-width.
std::u16string EucToSjis(std::string_view bytes);
// charchange 0: EUC-JP, 1: Shift_JIS as is, anything else: ISO-2022-JP.
std::u16string DecodePage(std::string_view bytes, int charchange);
// Cut of the text (trimmed of half-width spaces) by 1-based Shift_JIS byte positions.
std::u16string midbin(std::u16string_view value, long long start, long long length);

}  // namespace threadminder
