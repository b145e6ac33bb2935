/*
 * Finds the viewer's file for the saved output and prints its path. PrintViewFile is shared with
 * tmind run --view. ViewCommand starts up the home without taking the home lock, brings in what an
 * interrupted run left, and then loads the settings.
 */
#include <filesystem>
#include <ostream>

#include "app/app_dir.h"
#include "app/settings_file.h"
#include "cli/cli_event_pump.h"
#include "cli/cli_shell.h"
#include "cli/exit_status.h"
#include "cli/terminal_dialogs.h"
#include "cli/tmind_commands.h"
#include "cli/tmind_settings.h"
#include "core/app_info.h"
#include "core/clock.h"
#include "harvest/run_recovery.h"
#include "text/cp932.h"
#include "text/path_text.h"
#include "view/output_viewer.h"

namespace threadminder {

bool PrintViewFile(MainSettings& form, bool open, Dialogs& dialogs, EventPump& pump, Shell& shell,
                   std::ostream& out) {
  std::optional<std::u16string> file = PrepareViewFile(form, dialogs, pump);
  // PrepareViewFile has already reported why there is nothing to show.
  if (!file) return false;
  std::error_code ignored;
  // A home without a run yet names only its data folder: there is nothing to read.
  if (!std::filesystem::is_regular_file(ToPath(*file), ignored)) {
    // This is an error box, so it is printed even when quiet.
    dialogs.ShowMessage(kAppName, DialogIcon::Error, u"ファイルが存在しません\r\n" + *file);
    return false;
  }
  // The path is printed before any opening, so it reaches standard output even when opening fails.
  out << ToUtf8(*file) << '\n';
  out.flush();
  // Without open, the result is true once the path is printed; with open, it is whatever
  // OpenViewFile returns.
  return !open || OpenViewFile(*file, dialogs, shell);
}

int ViewCommand(const TmindOptions& options, const CliContext& cli) {
  TerminalDialogs dialogs(options.answers,
                          {cli.in, cli.err, cli.in_is_terminal, cli.err_is_terminal});
  dialogs.quiet = options.verbosity == Verbosity::Quiet;
  CliEventPump pump;
  std::optional<std::u16string> home;
  if (options.home) home = FromUtf8(*options.home);
  std::optional<AppPaths> paths = StartUp(home, FindBundledDefsDir(), dialogs);
  if (!paths) return kExitFailure;
  SystemClock clock;
  // Recovery comes first, so the file chosen matches what the next run would see.
  if (RecoverInterruptedRun(*paths, dialogs, clock) == Recovery::Failed) return kExitFailure;
  LoadedSettings loaded = LoadTmindSettings(*paths, dialogs, pump);
  CliShell shell(cli.in_is_terminal && cli.err_is_terminal);
  return PrintViewFile(loaded.settings, options.open, dialogs, pump, shell, cli.out)
             ? kExitCompleted
             : kExitFailure;
}

}  // namespace threadminder
