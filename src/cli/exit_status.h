#pragma once

#include "harvest/harvest_run.h"

namespace threadminder {

// tmind's exit statuses.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitFailure = 1;  // the program's folder or a file could not be used
inline constexpr int kExitRefused = 2;  // a check ended the run before anything was fetched
inline constexpr int kExitStopped = 3;  // cancel, a No, newest number missing, fetch given up
inline constexpr int kExitAborted = 4;  // Abort in the error dialog
inline constexpr int kExitUsage = 64;
inline constexpr int kExitInterrupted = 130;  // a second Ctrl-C

constexpr int ExitStatusFor(RunResult result) {
  switch (result) {
    case RunResult::Refused:
      return kExitRefused;
    case RunResult::Completed:
      return kExitCompleted;
    case RunResult::Stopped:
      return kExitStopped;
    case RunResult::Aborted:
      return kExitAborted;
  }
  return kExitFailure;
}

}  // namespace threadminder
