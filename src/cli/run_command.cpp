#include <ostream>

#include "app/app_dir.h"
#include "app/home_lock.h"
#include "app/settings_file.h"
#include "cli/cli_event_pump.h"
#include "cli/cli_shell.h"
#include "cli/exit_status.h"
#include "cli/progress_display.h"
#include "cli/terminal_dialogs.h"
#include "cli/tmind_commands.h"
#include "core/clock.h"
#include "harvest/curl_http_fetcher.h"
#include "harvest/harvest_run.h"
#include "harvest/run_recovery.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

std::optional<std::u16string> HomeOption(const TmindOptions& options) {
  if (!options.home) return std::nullopt;
  return FromUtf8(*options.home);
}

}  // namespace

int RunCommand(const TmindOptions& options, const CliContext& cli) {
  TerminalDialogs dialogs(options.answers,
                          {cli.in, cli.err, cli.in_is_terminal, cli.err_is_terminal});
  ProgressDisplay progress(cli.err, cli.err_is_terminal,
                           cli.err_is_terminal ? TerminalColumns() : 80);
  dialogs.before_output = [&progress] { progress.Clear(); };
  CliEventPump pump;

  std::optional<AppPaths> paths = StartUp(HomeOption(options), FindBundledDefsDir(), dialogs);
  if (!paths) return kExitFailure;
  // The home folder is this command's from the first look at it to the last save.
  const HomeLock lock(paths->app_dir);
  if (!lock.held()) {
    ReportHomeLockRefusal(dialogs, lock);
    return lock.state() == HomeLock::State::InUse ? kExitRefused : kExitFailure;
  }
  SystemClock clock;
  if (RecoverInterruptedRun(*paths, dialogs, clock) == Recovery::Failed) return kExitFailure;
  LoadedSettings loaded = LoadSettings(*paths, dialogs, pump);
  HistoryStore history;
  history.LoadHistory(paths->history_path, dialogs, clock);
  std::string error;
  if (!ApplyFieldOptions(options.fields, loaded, error)) {
    cli.err << "tmind: " << error << '\n';
    return kExitUsage;
  }
  MainSettings& form = loaded.settings;

  CliShell shell(cli.in_is_terminal && cli.err_is_terminal);
  CurlHttpFetcher fetcher(&pump);
  long long step = -1;
  RunHost host{dialogs, pump, clock, shell, fetcher, {}, {}};
  // tmind asks nothing at completion: --view (or --open) is the answer, given up front.
  host.ask_completion = false;
  bool showing_result = false;
  if (options.view)
    host.show_result = [&] {
      // The printed path gets a line of its own: the progress line stays away meanwhile.
      showing_result = true;
      progress.Clear();
      PrintViewFile(form, options.open, dialogs, pump, shell, cli.out);
      showing_result = false;
    };
  host.on_progress = [&](const RunProgress& now) {
    if (now.msg_no != step) {
      step = now.msg_no;
      dialogs.NewStep();
    }
    progress.Update(now);
  };
  pump.on_pump = [&] {
    if (!showing_result) progress.Show(form.status);
  };

  InstallInterruptHandler(cli.err_is_terminal);
  const RunSummary summary =
      HarvestRun(form, history, AppLocation{paths->app_dir, paths->history_path}, host);
  progress.Show(form.status);
  progress.Finish();

  // A run that got under way saved the history and every [main] key itself; after a check
  // refused it, as the window does on exit, so corrected fields stay.
  bool saved = summary.saved;
  if (summary.result == RunResult::Refused && summary.home == HomeLock::State::Held && saved) {
    saved = SaveHistoryReported(history, paths->history_path, dialogs) &&
            SaveSettingsReported(paths->settings_path, form, dialogs);
  }
  return saved ? ExitStatusFor(summary.result) : kExitFailure;
}

}  // namespace threadminder
