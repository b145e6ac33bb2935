#pragma once

#include <memory>
#include <variant>

#include "app/app_dir.h"
#include "app/home_lock.h"
#include "cli/cli_options.h"
#include "core/clock.h"
#include "core/dialogs.h"

namespace threadminder {

// The home folder of a command that writes in it: made and filled as at every start, locked for
// the whole command, a run left unfinished recovered.
struct LockedHome {
  AppPaths paths;
  std::unique_ptr<HomeLock> lock;
};

// The home, or the exit status after the user was told why not (1 the folder cannot be used,
// 2 another run holds it).
std::variant<LockedHome, int> OpenLockedHome(const TmindOptions& options, Dialogs& dialogs,
                                             const Clock& clock);

}  // namespace threadminder
