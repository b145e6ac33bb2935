#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/dialogs.h"

namespace threadminder {

struct OutputType {
  std::u16string special;
  std::u16string html1, html2, html3, html1_idx, html2_idx;
};

// `app_dir` ends in "/"; `file` is the selected output type's file name. Shows the missing-file
// error and returns nullopt when `file` is empty or names no ordinary file.
std::optional<OutputType> LoadOutputType(std::u16string_view app_dir, std::u16string_view file,
                                         Dialogs& dialogs);

}  // namespace threadminder
