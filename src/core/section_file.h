#pragma once

#include <string>
#include <string_view>

namespace threadminder {

// The value of the first `key=` line of the first section [section], or `fallback`.
// CR LF, a lone CR and a lone LF all end a line. Matching is exact and case-sensitive.
std::u16string ReadKey(std::u16string_view file, std::u16string_view section,
                       std::u16string_view key, std::u16string_view fallback);
// The non-empty lines of the first section [section] joined with nothing between them;
// "" when the section is missing, `fallback` only when the file cannot be read.
std::u16string ReadSection(std::u16string_view file, std::u16string_view section,
                           std::u16string_view fallback);

}  // namespace threadminder
