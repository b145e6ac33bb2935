#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/definition_lists.h"
#include "app/main_settings.h"
#include "history/history_store.h"

namespace threadminder {

// The main window's settings and list selections after an entry was set back into it.
struct HistorySetResult {
  MainSettings settings;  // .board / .output follow the selections
  int board_selected = 0;
  int output_selected = 0;
};

// Copies the entry into the settings so that the next run goes on from its next message: the
// topic, from and to = last_msg_no + 1, the check boxes, the output file and the split settings,
// and selects the entry's board and output type. A definition file no longer in its list leaves
// that selection as it is; a check box or option value it cannot hold leaves that control as it
// is (no number reads as 0).
HistorySetResult SetHistoryToMain(const HistoryEntry& entry, const MainSettings& settings,
                                  const DefinitionList<BoardListEntry>& boards,
                                  const DefinitionList<OutputListEntry>& outputs);

// The name of the first output type whose file is `out_file`, for HistoryDetailText.
std::optional<std::u16string> OutputTypeName(const DefinitionList<OutputListEntry>& outputs,
                                             std::u16string_view out_file);

}  // namespace threadminder
