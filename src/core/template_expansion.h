#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/board_definition.h"

namespace threadminder {

// What an expansion reads besides its arguments: the URL fields and the selected board entry.
struct TemplateContext {
  std::u16string url1, url2;
  std::u16string bbs_name, bbs_url, bbs_first_msgno;
};

// Expands the system tags, applies the item-time replacement rules to `item_values` in place
// (they compound across expansions of one message), inserts the item tags when `msg_no` is
// given and strips what is left of "<@...>".
std::u16string ExpandTemplate(std::u16string_view tmpl, std::vector<std::u16string>& item_values,
                              const std::vector<ItemRule>& items,
                              const std::vector<ReplaceRule>& changewords,
                              std::optional<long long> msg_no, int msg_digits,
                              std::optional<std::u16string_view> file_path,
                              const TemplateContext& context);

std::u16string StripTags(std::u16string_view text);

}  // namespace threadminder
