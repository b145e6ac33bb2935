#pragma once

#include <string_view>

#include "app/main_settings.h"
#include "core/dialogs.h"
#include "text/date_time.h"

namespace threadminder {

// The ranges the checks hold the form's numbers to; tmind checks its options against them too.
inline constexpr double kMaxTimeoutSeconds = 300;  // above 0, at most this
inline constexpr double kMaxRetries = 1000;        // 0 to this
inline constexpr double kMaxSplitCount = 999999;   // 1 to this
// Message numbers beyond this either way are refused, so no arithmetic on them can overflow.
inline constexpr double kMaxMessageNumber = 999999999;

// The checks a run makes on its form before anything is loaded, in their fixed order. The first
// failing check shows its message and gives false; a No to a question gives false as well.
// Corrections (to, devidecnt, topictofilename, outfile) are written into the form and stay
// even when a later check fails. `now` stamps a provisional output name.
bool ValidateRunRequest(MainSettings& form, const DateTime& now, Dialogs& dialogs);

// The selected board definition file exists in `app_dir` (ends in "/"); shows the message
// otherwise.
bool CheckBoardFileExists(const MainSettings& form, std::u16string_view app_dir, Dialogs& dialogs);

}  // namespace threadminder
