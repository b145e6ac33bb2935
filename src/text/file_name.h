#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/date_time.h"

namespace threadminder {

inline constexpr char16_t kPathSeparator = u'/';

// UTF-8 bytes of a file name left free by MakeFileName for the split suffix, "_idx" and the
// extension, within the usual limit of 255 bytes.
inline constexpr std::size_t kFileNameMaxBytes = 255;
inline constexpr std::size_t kFileNameReserveBytes = 40;

// True when the typed output path is acceptable; otherwise `offending` names the first problem.
bool CheckFileName(std::u16string_view path, std::u16string* offending = nullptr);
// A topic title made into a plain file name that stays in its folder (no folder part, never
// "." or "..", no device name, at most kFileNameMaxBytes - kFileNameReserveBytes UTF-8 bytes);
// `now` stamps titles that leave no name.
std::u16string MakeFileName(std::u16string_view title, const DateTime& now);

}  // namespace threadminder
