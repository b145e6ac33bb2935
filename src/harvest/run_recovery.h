#pragma once

#include "app/app_dir.h"
#include "core/clock.h"
#include "core/dialogs.h"

namespace threadminder {

enum class Recovery {
  Nothing,    // no run was left unfinished
  Recovered,  // files, history and tmind.ini brought to the last complete message; user told
  Discarded,  // the journal could not be used (moved aside, user told); nothing was changed
  InUse,      // another run holds the home folder: its journal is live and was left alone
  Failed,     // a file could not be changed (user told, with path and reason); the journal stays
};

// The start of either front end, after StartUp and before the settings, the history or an
// output file is touched. A journal in the home folder means the last run never reached its
// ending: its output and index files are cut back to the journaled offsets (a half-written
// message dropped) and closed with their footer slot, the topic's history entry and tmind.ini
// are brought to the journaled state, the user is told in one message (topic, next message
// number) and the journal is removed, so the next run continues right after the last complete
// message. Also ignores SIGXFSZ and clears temporaries left by programs that died mid-save.
Recovery RecoverInterruptedRun(const AppPaths& paths, Dialogs& dialogs, const Clock& clock);

}  // namespace threadminder
