#pragma once

#include <string>
#include <string_view>

namespace threadminder {

// The footer in Shift_JIS as it fills the slot at the end of an output file: exactly
// kFooterSlot bytes, cut before a double-byte character that would not fit, padded with spaces.
std::string FooterSlotBytes(std::u16string_view footer);

}  // namespace threadminder
