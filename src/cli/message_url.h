#pragma once

#include <string>

#include "app/settings_file.h"
#include "core/dialogs.h"

namespace threadminder {

// tmind run URL. The board the URL belongs to is selected (when --board chose one, only that
// board is tried), url1 and url2 are split by the window's drop recognition with the command
// line's rules, and --from starts at the board's first message: the number in the URL is not
// kept. When no board recognises the URL, the user is told which board the run will use. False
// when the text is not a web address (the user has been told).
bool ApplyMessageUrl(const std::string& url, bool board_given, LoadedSettings& loaded,
                     Dialogs& dialogs);

}  // namespace threadminder
