/*
 * Runs the definition update check from the terminal. It locks the home folder and loads the
 * settings, then CheckForUpdates fetches the offer list and calls back ChooseOnTerminal. That
 * callback prints the offered lines and marks the chosen entries selected. ExitStatusFor maps the
 * result to the exit status. Unless quiet, the progress line is shown on stderr whenever the pump
 * runs.
 */
#include <optional>
#include <ostream>
#include <string>

#include "app/app_dir.h"
#include "app/settings_file.h"
#include "cli/cli_event_pump.h"
#include "cli/exit_status.h"
#include "cli/locked_home.h"
#include "cli/progress_display.h"
#include "cli/terminal_dialogs.h"
#include "cli/tmind_commands.h"
#include "cli/tmind_settings.h"
#include "core/app_info.h"
#include "core/clock.h"
#include "harvest/curl_http_fetcher.h"
#include "text/cp932.h"
#include "update/download_choice.h"
#include "update/update_check.h"

namespace threadminder {
namespace {

// The download window's part on a terminal: the offered lines on stdout, then the choice.
void ChooseOnTerminal(UpdateList& list, AnswerMode answers, Dialogs& dialogs,
                      ProgressDisplay& progress, const CliContext& cli) {
  // line_map[i] gives the index in list of printed line i, which the selection below relies on.
  const DownloadLines lines = OpenDownloadChoice(list, dialogs);
  // The progress line on stderr is cleared first, so it does not mix with the offered lines when
  // both streams are the same terminal.
  progress.Clear();
  // The notes come from the site: shown inert, like any text from outside.
  for (const std::u16string& line : lines.lines) cli.out << TerminalField(line) << '\n';
  cli.out.flush();
  for (std::size_t i = 0; i < lines.lines.size(); ++i) {
    // --yes selects every line, --no selects none, and asking puts one yes/no question per line.
    bool chosen = answers == AnswerMode::Yes;
    if (answers == AnswerMode::Ask) {
      chosen =
          dialogs.AskYesNo(kAppName, lines.lines[i] + u"\r\nこのファイルをダウンロードしますか？");
    }
    if (chosen) list[lines.line_map[i]].selected = true;
  }
}

// A failed fetch and a list with nothing chosen both give kExitStopped, and nothing offered gives
// kExitCompleted. For example, 2 files chosen with 1 download failing gives kExitStopped, because
// Complete() is false.
int ExitStatusFor(const UpdateCheckResult& result) {
  if (!result.fetched) return kExitStopped;
  if (result.offered == 0) return kExitCompleted;
  if (result.downloads.selected == 0) return kExitStopped;
  return result.downloads.Complete() ? kExitCompleted : kExitStopped;
}

}  // namespace

int UpdateCommand(const TmindOptions& options, const CliContext& cli) {
  TerminalDialogs dialogs(options.answers,
                          {cli.in, cli.err, cli.in_is_terminal, cli.err_is_terminal});
  dialogs.quiet = options.verbosity == Verbosity::Quiet;
  ProgressDisplay progress(cli.err, cli.err_is_terminal,
                           cli.err_is_terminal ? TerminalColumns() : 80);
  dialogs.before_output = [&progress] { progress.Clear(); };
  CliEventPump pump;

  // Definition files are not replaced under a run that is reading them.
  SystemClock clock;
  auto opened = OpenLockedHome(options, dialogs, clock);
  if (const int* status = std::get_if<int>(&opened)) return *status;
  const AppPaths* paths = &std::get<LockedHome>(opened).paths;
  LoadedSettings loaded = LoadTmindSettings(*paths, dialogs, pump);
  MainSettings& form = loaded.settings;

  CurlHttpFetcher fetcher(&pump);
  if (options.verbosity != Verbosity::Quiet) pump.on_pump = [&] { progress.Show(form.status); };
  // The interrupt handler is in place before any network work starts.
  InstallInterruptHandler(cli.err_is_terminal);
  UpdateContext context{form, UpdateDirectoryUrl(), paths->app_dir, dialogs, pump, fetcher};
  UpdateList list;
  const UpdateCheckResult result =
      CheckForUpdates(list, options.update_kinds, context, [&](UpdateList& offered) {
        ChooseOnTerminal(offered, options.answers, dialogs, progress, cli);
      });
  if (options.verbosity != Verbosity::Quiet) progress.Show(form.status);
  progress.Finish();
  return ExitStatusFor(result);
}

}  // namespace threadminder
