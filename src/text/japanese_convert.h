#pragma once

#include <string>
#include <string_view>

namespace threadminder {

// With `drop_tabs_and_line_breaks` the decoders give the text with every TAB, CR and LF
// removed, as RemoveTabsAndLineBreaks would leave it, without a second pass.

// ISO-2022-JP page bytes to text through Shift_JIS.
std::u16string JisToSjis(std::string_view bytes, bool drop_tabs_and_line_breaks = false);
// EUC-JP page bytes to text through Shift_JIS; half-width katakana become full-width.
std::u16string EucToSjis(std::string_view bytes, bool drop_tabs_and_line_breaks = false);
// charchange 0: EUC-JP, 1: Shift_JIS as is, anything else: ISO-2022-JP.
std::u16string DecodePage(std::string_view bytes, int charchange,
                          bool drop_tabs_and_line_breaks = false);
// Cut of the text (trimmed of half-width spaces) by 1-based Shift_JIS byte positions.
std::u16string midbin(std::u16string_view value, long long start, long long length);

}  // namespace threadminder
