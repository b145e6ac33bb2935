#pragma once

#include "app/settings_file.h"

namespace threadminder {

// The load step as tmind does it: on a first start the welcome text ends with the command that
// fetches the newest definitions from the command line.
LoadedSettings LoadTmindSettings(const AppPaths& paths, Dialogs& dialogs, EventPump& pump);

}  // namespace threadminder
