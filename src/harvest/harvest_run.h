#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/home_lock.h"
#include "app/main_settings.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/event_pump.h"
#include "core/shell.h"
#include "harvest/http_fetcher.h"
#include "history/history_store.h"

namespace threadminder {

// How a run ended; tmind exits 2 / 0 / 3 / 4 for them. Refused: a check or a No ended the run
// before anything was fetched.
enum class RunResult { Refused, Completed, Stopped, Aborted };

// Where a run stands, for a progress bar.
struct RunProgress {
  long long msg_no = 0;
  long long from_no = 0;
  long long to_no = 0;
  long long done_count = 0;
  double seconds_per_message = 0;  // 0 until the second message
};

// What a run needs from its front end.
struct RunHost {
  Dialogs& dialogs;
  EventPump& pump;
  const Clock& clock;
  Shell& shell;
  HttpFetcher& fetcher;
  // The completion offer's "Yes": show the result (the viewer). May be empty.
  std::function<void()> show_result;
  // Called before each pump of the event loop; may be empty.
  std::function<void(const RunProgress&)> on_progress;
  // False for a front end that settled the completion offer before the run (tmind's --view):
  // no question, show_result is called when set.
  bool ask_completion = true;
  // Settled up front: the answer to "the output file exists, add to it?" (tmind's --append /
  // --no-append, a refresh of followed topics). Unset: the question is asked.
  std::optional<bool> append_answer = std::nullopt;
};

struct AppLocation {
  std::u16string app_dir;       // ends in "/"
  std::u16string history_path;  // record.dat
};

struct RunSummary {
  RunResult result = RunResult::Refused;
  long long messages_handled = 0;
  // Of those, the ones whose page gave no item at all (a deleted message, a missing page).
  long long messages_without_items = 0;
  // Of those, the ones the board answered with 404 or 410.
  long long missing_pages = 0;
  // Answers 429 or 503 that the run waited out before asking again.
  long long busy_answers = 0;
  std::vector<std::u16string> files_written;  // output and index files, first use order
  // Held: the run had the home folder to itself. InUse: another run holds it (Refused at once).
  // Failed: the lock file could not be made (the home folder is not writable).
  HomeLock::State home = HomeLock::State::Held;
  // False when record.dat or tmind.ini could not be saved (the user has been told, with the
  // path and the reason); the journal then stays so that the next start recovers.
  bool saved = true;
};

// One harvest run over the form: checks, start-up, the message loop and its ending. The run
// reads and corrects `form` where the window's fields are (to, from, outfile, devidecnt,
// topictofilename, error, status), so a front end shows every change at each pump.
// The run holds the home folder's lock throughout (a second run is refused at once), keeps a
// journal in it after every message, and at every ending that got past the checks saves
// `history` to `where.history_path` and the form's [main] keys to tmind.ini, then removes the
// journal. Refused when a journal of an earlier run is still there: RecoverInterruptedRun must
// run first, before the settings and the history are loaded.
RunSummary HarvestRun(MainSettings& form, HistoryStore& history, const AppLocation& where,
                      RunHost& host);

}  // namespace threadminder
