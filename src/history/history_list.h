#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_store.h"

namespace threadminder {

// The longest beginning of `text` that takes at most `width` Shift_JIS bytes (never cut inside a
// character); when `pad` is not empty, filled up to `width` bytes with copies of its first
// character.
std::u16string FitWidth(std::u16string_view text, int width, std::u16string_view pad);

// The history list's line of one entry: "mm/dd hh:nn", "(last_msg_no)", board name, title and,
// when there is one, the comment, with the widths and tabs that line the columns up.
std::u16string HistoryListLine(const HistoryEntry& entry);

// What the history list shows: one line per entry in store order and the entry to select.
struct HistoryList {
  std::vector<std::u16string> lines;
  int selected = -1;  // -1 only when the store is empty
};

// Every entry's line, and `index` clamped to the entries as the selection.
HistoryList FillHistoryList(const HistoryStore& store, int index);

// The entry described for the detail box and the questions: one line per fact, each ending in
// CR LF. `output_type_name` is the name of the first output type whose file is the entry's
// out_file, when there is one.
std::u16string HistoryDetailText(const HistoryEntry& entry,
                                 std::optional<std::u16string_view> output_type_name);

}  // namespace threadminder
