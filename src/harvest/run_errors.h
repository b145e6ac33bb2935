#pragma once

#include <string_view>

#include "core/dialogs.h"
#include "harvest/run_state.h"

namespace threadminder {

// The error text when a message needs more memory than there is.
inline constexpr char16_t kOutOfMemoryText[] = u"メモリが不足しています";

// What the run does after a failed step.
enum class ErrorChoice { Abort, Retry, Ignore };

// The general error dialog: beep, the error's own text, 中止 / 再試行 / 無視 under "エラー".
ErrorChoice AskOnRunError(Dialogs& dialogs, std::u16string_view text);

// The output folder of `current_file` is missing: offers to create it (one level, below an
// existing parent) and gives Retry once it exists; otherwise explains and gives Abort.
ErrorChoice OfferToCreateFolder(Dialogs& dialogs, std::u16string_view current_file);

// Turns a failed condition into the user's choice; Ok gives Ignore (nothing to repeat).
ErrorChoice HandleRunCondition(Dialogs& dialogs, const RunCondition& condition,
                               std::u16string_view current_file);

}  // namespace threadminder
