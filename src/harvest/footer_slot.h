#pragma once

#include <string>
#include <string_view>

#include "text/output_charset.h"

namespace threadminder {

// The footer as it fills the slot at the end of an output file: exactly kFooterSlot bytes, cut
// before a character that would not fit whole, padded with spaces.
std::string FooterSlotBytes(std::u16string_view footer,
                            OutputCharset charset = OutputCharset::ShiftJis);

}  // namespace threadminder
