#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace threadminder {

// The bytes an output type writes: Shift_JIS as always, or UTF-8 when its [basic] charset says so.
enum class OutputCharset { ShiftJis, Utf8 };

std::string EncodeOutput(std::u16string_view text, OutputCharset charset);

// The longest start of `bytes` within `limit` bytes that ends on a whole character.
std::size_t WholeCharacterCut(std::string_view bytes, std::size_t limit, OutputCharset charset);

}  // namespace threadminder
