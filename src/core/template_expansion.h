#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/board_definition.h"
#include "text/value_shape.h"

namespace threadminder {

// What an expansion reads besides its arguments: the URL fields and the selected board entry.
struct TemplateContext {
  std::u16string url1, url2;
  std::u16string bbs_name, bbs_url, bbs_first_msgno;
};

// Past this many characters an expansion stops expanding item tags inside inserted values.
inline constexpr std::size_t kExpansionBound = 8'000'000;

// Expands the system tags, applies the item-time replacement rules to `item_values` in place
// (they compound across expansions of one message), inserts the item tags when `msg_no` is
// given and strips what is left of "<@...>". `shapes` shape each value as it is inserted,
// without storing it back. Values are inserted item by item, so a later item's tag inside an
// earlier value is expanded too, unless that would grow the text past kExpansionBound: then
// each value goes only where the template itself holds its tag.
std::u16string ExpandTemplate(std::u16string_view tmpl, std::vector<std::u16string>& item_values,
                              const std::vector<ItemRule>& items,
                              const std::vector<ReplaceRule>& changewords,
                              std::optional<long long> msg_no, int msg_digits,
                              std::optional<std::u16string_view> file_path,
                              const TemplateContext& context,
                              std::span<const ValueShape> shapes = {});

std::u16string StripTags(std::u16string_view text);

}  // namespace threadminder
