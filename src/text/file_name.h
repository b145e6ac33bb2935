#pragma once

#include <string>
#include <string_view>

#include "text/date_time.h"

namespace threadminder {

inline constexpr char16_t kPathSeparator = u'/';

// True when the typed output path is acceptable; otherwise `offending` names the first problem.
bool CheckFileName(std::u16string_view path, std::u16string* offending = nullptr);
// A topic title made into a plain file name that stays in its folder; `now` stamps empty titles.
std::u16string MakeFileName(std::u16string_view title, const DateTime& now);

}  // namespace threadminder
