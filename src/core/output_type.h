#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "text/output_charset.h"
#include "text/value_shape.h"

namespace threadminder {

struct OutputType {
  std::u16string special;
  std::u16string html1, html2, html3, html1_idx, html2_idx;
  // [basic] charset and values; without them the output is Shift_JIS and values go in as read.
  OutputCharset charset = OutputCharset::ShiftJis;
  std::vector<ValueShape> values;
};

// The output charset a [basic] charset value names: "" or "shift_jis" Shift_JIS, "utf-8" UTF-8
// (ASCII case ignored); nullopt for anything else.
std::optional<OutputCharset> ParseOutputCharset(std::u16string_view text);

// `app_dir` ends in "/"; `file` is the selected output type's file name. Shows the missing-file
// error and returns nullopt when `file` is empty or names no ordinary file, and an error for a
// charset or values key it cannot read.
std::optional<OutputType> LoadOutputType(std::u16string_view app_dir, std::u16string_view file,
                                         Dialogs& dialogs);

}  // namespace threadminder
