/*
 * Gets a writing command ready to use the home folder. It turns --home into UTF-16, runs the usual
 * start-up, takes the home lock and recovers an interrupted run, in that order. Whichever step
 * fails first ends the function with its exit status instead of a home.
 */
#include "cli/locked_home.h"

#include "cli/exit_status.h"
#include "harvest/run_recovery.h"
#include "text/cp932.h"

namespace threadminder {

std::variant<LockedHome, int> OpenLockedHome(const TmindOptions& options, Dialogs& dialogs,
                                             const Clock& clock) {
  std::optional<std::u16string> home;
  if (options.home) home = FromUtf8(*options.home);
  std::optional<AppPaths> paths = StartUp(home, FindBundledDefsDir(), dialogs);
  if (!paths) return kExitFailure;
  auto lock = std::make_unique<HomeLock>(paths->app_dir);
  if (!lock->held()) {
    ReportHomeLockRefusal(dialogs, *lock);
    return lock->state() == HomeLock::State::InUse ? kExitRefused : kExitFailure;
  }
  // Recovery comes only once the lock is held, so no other holder of the lock works in the folder
  // while it runs.
  if (RecoverInterruptedRun(*paths, dialogs, clock) == Recovery::Failed) return kExitFailure;
  return LockedHome{std::move(*paths), std::move(lock)};
}

}  // namespace threadminder
