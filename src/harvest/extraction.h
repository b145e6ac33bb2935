#pragma once

#include "app/main_settings.h"
#include "core/dialogs.h"
#include "harvest/run_state.h"

namespace threadminder {

// Trims the page by the board's cut rule, drops CR/LF/TAB unless the board keeps them and
// applies the page-level (timing 1) replacement rules to `page_text`.
void PreparePage(HarvestRunState& run);
// PreparePage cuts nothing and removes every TAB, CR and LF: the page may be decoded without
// them, and PreparePage then finds none.
bool PreparationDropsLineBreaksOnly(const BoardDefinition& board);

// Cuts every item out of `page_text` into `item_values` and sets `all_items_empty`.
void ExtractItems(HarvestRunState& run);

// The board's busy text (when not empty) occurs in `page_text`.
bool IsBusyPage(const HarvestRunState& run);

enum class DataErrorAnswer { Continue, Stop };

// Acts only when form.error is 0 and every item is empty: asks whether to go on (with a
// preview of the page) and, once per run, whether to ask again (No selects form.error = 1).
// On Stop the status line reads "処理中断 MSG:<msg_no - 1>まで処理済み".
DataErrorAnswer CheckDataError(HarvestRunState& run, MainSettings& form, Dialogs& dialogs);

// Board flags 1 (subject out of the body) and 2 (title from history or subject), output flags
// 1 (DAT date form) and 2 (links removed from the body); then remembers the topic title.
void ApplySpecialProcessing(HarvestRunState& run);

}  // namespace threadminder
