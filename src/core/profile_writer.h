#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace threadminder {

// Writes keys of one section of a settings file with the contract of the classic profile
// writer: the file and the section are created when missing, an existing key line of the
// section is replaced in place, a new key is added at the section's end, every other line stays
// byte for byte. All keys are applied in one atomic replace of the file. Values lose CR and LF
// (each becomes a space) so no value can add lines. False on failure, with the system's reason
// in `error`.
bool WriteProfileStrings(std::u16string_view file, std::u16string_view section,
                         const std::vector<std::pair<std::u16string, std::u16string>>& keys,
                         std::u16string* error = nullptr);
bool WriteProfileString(std::u16string_view section, std::u16string_view key,
                        std::u16string_view value, std::u16string_view file);

}  // namespace threadminder
