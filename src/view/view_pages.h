#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/main_settings.h"
#include "text/output_charset.h"
#include "text/value_shape.h"
#include "view/search_file.h"

namespace threadminder {

// A file name made safe for an HREF or SRC: EscapeUrl, then & " < > as HTML entities, so a
// name placed in the folder by someone else cannot break out of the attribute.
std::u16string EscapeFileNameForPage(std::u16string_view name);

// Sorted as the viewer lists them: by lower-case folder, a space, lower-case name.
void SortFoundFiles(std::vector<FoundFile>& files);

// The list page and what the frame page needs from building it.
struct ListPage {
  std::u16string text;  // one line, without its CR LF
  int message_links = 0;
  int index_links = 0;
  std::u16string first_message;  // name of the first message file listed, or ""
  std::u16string first_index;    // name of the first title-index file listed, or ""
};

// `sorted` as SortFoundFiles leaves it; `condition` is the split condition of the footer, shown
// only when `devide`. The META names the output's charset when it is UTF-8.
ListPage BuildListPage(std::u16string_view base, const std::vector<FoundFile>& sorted, bool devide,
                       std::u16string_view condition,
                       OutputCharset charset = OutputCharset::ShiftJis);

// The split condition the list page's footer names: "1000件", "日別", "500KB", or "".
std::u16string SplitConditionText(const MainSettings& form);

enum class IndexPlacement { None, Left, Bottom };

// The frame page, one line without its CR LF.
std::u16string BuildFramePage(std::u16string_view base, std::u16string_view first_message,
                              std::u16string_view first_index, bool multi_file,
                              IndexPlacement placement,
                              OutputCharset charset = OutputCharset::ShiftJis);

}  // namespace threadminder
