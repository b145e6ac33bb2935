#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"

namespace threadminder {

// One file found by SearchFile: the sub-folder it lies in, relative to the searched folder
// ("" for the folder itself, else ending in "/"), and its bare name.
struct FoundFile {
  std::u16string folder;
  std::u16string name;
};

// True when `name` matches `pattern`: "" or "*" match everything, "*x*" contains x, "x*" begins
// with x, "*x" ends with x (ASCII letters compared without case); no "*" at an end matches all.
bool MatchesSearchPattern(std::u16string_view name, std::u16string_view pattern);

// Appends the files of folder + subfolder that match `pattern` to `found` (sub-folders too when
// `recurse`). `folder` ends in "/". The number of entries in `found` afterwards, or -1 when the
// user chose Abort in the error box of a failed step.
long long SearchFile(std::u16string_view folder, std::u16string_view subfolder, bool recurse,
                     std::vector<FoundFile>& found, long long count, std::u16string_view pattern,
                     Dialogs& dialogs);

}  // namespace threadminder
