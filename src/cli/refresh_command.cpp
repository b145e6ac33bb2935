/*
 * Runs `tmind refresh`. It opens and locks the home and loads the settings, history and watch
 * list. It picks the topics, either every followed entry or the history numbers given, and
 * refreshes them in one RefreshFollowedTopics call. Then it prints a line per topic to stdout,
 * saves tmind.ini and turns the outcomes into an exit status. The lock stays in `opened` until the
 * function returns, and dialogs clear the progress line before they write.
 */
#include <ostream>

#include "app/app_dir.h"
#include "app/settings_file.h"
#include "cli/cli_event_pump.h"
#include "cli/cli_shell.h"
#include "cli/exit_status.h"
#include "cli/locked_home.h"
#include "cli/progress_display.h"
#include "cli/terminal_dialogs.h"
#include "cli/tmind_commands.h"
#include "cli/tmind_settings.h"
#include "core/clock.h"
#include "harvest/curl_http_fetcher.h"
#include "history/watch_list.h"
#include "text/cp932.h"
#include "view/refresh_followed.h"

namespace threadminder {
namespace {

// The watch keys of the entries asked for, as `tmind history` numbers them; nullopt (after a
// message) for a number that is not listed.
std::optional<std::vector<std::u16string>> ChosenKeys(const HistoryStore& history,
                                                      const std::vector<long long>& numbers,
                                                      const Clock& clock, std::ostream& err) {
  // Numbers are 1-based positions in the sorted history order, so they match the numbering of
  // `tmind history`.
  const std::vector<std::size_t> order = history.SortedOrder(clock);
  std::vector<std::u16string> keys;
  for (long long number : numbers) {
    // With 3 entries, 0 or 4 is refused. The first bad number stops the check, and the whole
    // command returns kExitUsage.
    if (number < 1 || static_cast<std::size_t>(number) > order.size()) {
      err << "tmind: refresh: there is no entry " << number << " (`tmind history` lists "
          << order.size() << ")\n";
      return std::nullopt;
    }
    keys.push_back(WatchList::Key(history, order[static_cast<std::size_t>(number - 1)]));
  }
  return keys;
}

// An aborted topic decides at once. Any outcome other than Completed or UpToDate gives
// kExitStopped, unless a later topic aborted. Only all-completed or up-to-date topics give
// kExitCompleted.
int ExitStatusOf(const std::vector<RefreshedTopic>& topics) {
  int status = kExitCompleted;
  for (const RefreshedTopic& topic : topics) {
    switch (topic.outcome) {
      case RefreshedTopic::Outcome::Completed:
      case RefreshedTopic::Outcome::UpToDate:
        break;
      case RefreshedTopic::Outcome::Aborted:
        return kExitAborted;
      default:
        status = kExitStopped;
    }
  }
  return status;
}

}  // namespace

int RefreshCommand(const TmindOptions& options, const CliContext& cli) {
  TerminalDialogs dialogs(options.answers,
                          {cli.in, cli.err, cli.in_is_terminal, cli.err_is_terminal});
  ProgressDisplay progress(cli.err, cli.err_is_terminal,
                           cli.err_is_terminal ? TerminalColumns() : 80);
  // Dialog output wipes the progress line first, so questions do not mix with the bar.
  dialogs.before_output = [&progress] { progress.Clear(); };
  CliEventPump pump;

  // One lock for all the topics, so a window or another tmind cannot slip in between them.
  SystemClock clock;
  auto opened = OpenLockedHome(options, dialogs, clock);
  // The user has already been told why the home cannot be used.
  if (const int* status = std::get_if<int>(&opened)) return *status;
  // Points into `opened`, which keeps both the paths and the lock alive until the return.
  const AppPaths* paths = &std::get<LockedHome>(opened).paths;
  LoadedSettings loaded = LoadTmindSettings(*paths, dialogs, pump);
  HistoryStore history;
  history.LoadHistory(paths->history_path, dialogs, clock);
  WatchList watch;
  watch.Load(paths->app_dir + u"watch.dat");

  std::vector<std::u16string> keys;
  // With no numbers given, every followed entry is taken in history order; having none followed is
  // not an error.
  if (options.refresh_numbers.empty()) {
    for (std::size_t index : history.SortedOrder(clock))
      if (watch.IsFollowed(history, index)) keys.push_back(WatchList::Key(history, index));
    if (keys.empty()) {
      cli.err << "tmind: no topic is followed; follow one with `tmind history --follow N`\n";
      return kExitCompleted;
    }
  } else if (auto chosen = ChosenKeys(history, options.refresh_numbers, clock, cli.err)) {
    keys = std::move(*chosen);
  } else {
    return kExitUsage;
  }

  // The shell is interactive only when both stdin and stderr are terminals.
  CliShell shell(cli.in_is_terminal && cli.err_is_terminal);
  CurlHttpFetcher fetcher(&pump);
  RunHost host{dialogs, pump, clock, shell, fetcher, {}, {}};
  host.ask_completion = false;
  host.append_answer = true;  // each topic goes on in its own output file
  host.on_progress = [&](const RunProgress& now) { progress.Update(now); };
  InstallInterruptHandler(cli.err_is_terminal);

  const std::vector<RefreshedTopic> topics = RefreshFollowedTopics(
      keys, loaded.settings, history, AppLocation{paths->app_dir, paths->history_path},
      loaded.boards, loaded.outputs, host);
  // Ends the progress line before the per-topic results go to stdout.
  progress.Finish();
  for (const RefreshedTopic& topic : topics) cli.out << TerminalText(RefreshLine(topic)) << '\n';
  cli.out.flush();
  // Every run saved its own topic into tmind.ini; the main settings come back, moved on where
  // they name a refreshed topic.
  if (!SaveSettingsReported(paths->settings_path, loaded.settings, dialogs)) return kExitFailure;
  return ExitStatusOf(topics);
}

}  // namespace threadminder
