#pragma once

#include <optional>
#include <string_view>

#include "text/date_time.h"
#include "update/update_list.h"

namespace threadminder {

// For every entry of `kind` (Board or Output): New when app_dir + file does not exist, Newer
// (with the local file's modification time) when the site's version is greater than the local
// [basic] version (missing: 0), else Nothing. A version that does not fit is never offered.
void MarkUpdates(UpdateList& list, UpdateKind kind, std::u16string_view app_dir);

// The file's modification time as local date and time; nullopt when it cannot be read.
std::optional<DateTime> FileModifiedTime(std::u16string_view path);

}  // namespace threadminder
