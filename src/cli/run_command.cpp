#include <chrono>
#include <ostream>

#include "app/app_dir.h"
#include "app/settings_file.h"
#include "cli/cli_event_pump.h"
#include "cli/cli_shell.h"
#include "cli/definition_option.h"
#include "cli/exit_status.h"
#include "cli/locked_home.h"
#include "cli/message_url.h"
#include "cli/progress_display.h"
#include "cli/run_summary.h"
#include "cli/terminal_dialogs.h"
#include "cli/tmind_commands.h"
#include "cli/tmind_settings.h"
#include "core/clock.h"
#include "harvest/curl_http_fetcher.h"
#include "harvest/harvest_run.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

// A log without a terminal keeps one message line in this many.
constexpr long long kMessagesPerLogLine = 100;

// The command line's settings on top of the saved ones; false (exit 64) when they cannot apply.
bool ApplyCommandLine(const TmindOptions& options, const AppPaths& paths, LoadedSettings& loaded,
                      Dialogs& dialogs, const CliContext& cli) {
  FieldOptions fields = options.fields;
  std::string error;
  if (!TakeDefinitionsFromHome(fields, paths.app_dir, error) ||
      !ApplyFieldOptions(fields, loaded, error)) {
    cli.err << "tmind: " << error << '\n';
    return false;
  }
  MainSettings& form = loaded.settings;
  if (options.message_url) {
    if (!ApplyMessageUrl(*options.message_url, fields.board.has_value(), loaded, dialogs)) {
      return false;
    }
    if (fields.from) form.from = FromUtf8(*fields.from);
  }
  // A new home still holds the example address: fetching it would only fail, and slowly.
  if (form.url1 == kDefaultUrl1) {
    cli.err << "tmind: no topic is set in " << ToUtf8(paths.app_dir)
            << "tmind.ini: give its message URL, as in\n"
               "  tmind run 'https://board.example/read?topic=7&mid=1'\n"
               "or --url1 (the URL up to the message number) and --url2 (what follows it)\n";
    return false;
  }
  return true;
}

}  // namespace

int RunCommand(const TmindOptions& options, const CliContext& cli) {
  const auto started = std::chrono::steady_clock::now();
  const bool quiet = options.verbosity == Verbosity::Quiet;
  TerminalDialogs dialogs(options.answers,
                          {cli.in, cli.err, cli.in_is_terminal, cli.err_is_terminal});
  dialogs.quiet = quiet;
  ProgressDisplay progress(cli.err, cli.err_is_terminal,
                           cli.err_is_terminal ? TerminalColumns() : 80);
  if (options.verbosity == Verbosity::Normal) progress.ThinOutMessageLines(kMessagesPerLogLine);
  dialogs.before_output = [&progress] { progress.Clear(); };
  CliEventPump pump;
  dialogs.pause = [&pump](std::chrono::milliseconds wait) { pump.Sleep(wait); };

  // The home folder is this command's from the first look at it to the last save.
  SystemClock clock;
  auto opened = OpenLockedHome(options, dialogs, clock);
  if (const int* status = std::get_if<int>(&opened)) return *status;
  const AppPaths* paths = &std::get<LockedHome>(opened).paths;
  LoadedSettings loaded = LoadTmindSettings(*paths, dialogs, pump);
  HistoryStore history;
  history.LoadHistory(paths->history_path, dialogs, clock);
  if (!ApplyCommandLine(options, *paths, loaded, dialogs, cli)) return kExitUsage;
  MainSettings& form = loaded.settings;

  CliShell shell(cli.in_is_terminal && cli.err_is_terminal);
  CurlHttpFetcher fetcher(&pump);
  long long step = -1;
  RunHost host{dialogs, pump, clock, shell, fetcher, {}, {}};
  // tmind asks nothing at completion: --view (or --open) is the answer, given up front; the
  // page is printed after the summary, so it is the last line of standard output.
  host.ask_completion = false;
  host.append_answer = options.append;
  bool show_result = false;
  if (options.view) host.show_result = [&show_result] { show_result = true; };
  host.on_progress = [&](const RunProgress& now) {
    if (now.msg_no != step) {
      step = now.msg_no;
      dialogs.NewStep();
    }
    progress.Update(now);
  };
  if (!quiet) {
    pump.on_pump = [&] { progress.Show(form.status); };
    // A message's own line comes before what is said about it.
    dialogs.before_output = [&] {
      if (!cli.err_is_terminal) progress.Show(form.status);
      progress.Clear();
    };
  }

  InstallInterruptHandler(cli.err_is_terminal);
  const RunSummary summary =
      HarvestRun(form, history, AppLocation{paths->app_dir, paths->history_path}, host);
  if (!quiet) progress.Show(form.status);
  progress.Finish();

  // A refused run saves nothing: the options of this command line never reach tmind.ini.
  if (summary.result == RunResult::Refused) {
    return summary.saved ? kExitRefused : kExitFailure;
  }
  if (!quiet) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    cli.out << RunSummaryText(summary, form, elapsed);
    cli.out.flush();
  }
  if (show_result) PrintViewFile(form, options.open, dialogs, pump, shell, cli.out);
  return summary.saved ? ExitStatusFor(summary.result) : kExitFailure;
}

}  // namespace threadminder
