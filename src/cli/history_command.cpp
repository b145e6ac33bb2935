/*
 * Carries out `tmind history`: lists the fetched topics numbered newest first and acts on the
 * entry a number picks from that list. --set goes through full start-up and writes the entry into
 * the run settings. The other actions only resolve the home folder, recover an interrupted run and
 * load record.dat, then print, update watch.dat or save the changed history. Each numbered action
 * finds its entry through ListedIndex, which orders entries with the same SortedOrder the listing
 * prints.
 */
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_dir.h"
#include "app/definition_lists.h"
#include "app/settings_file.h"
#include "cli/cli_event_pump.h"
#include "cli/exit_status.h"
#include "cli/terminal_dialogs.h"
#include "cli/tmind_commands.h"
#include "cli/tmind_settings.h"
#include "core/app_info.h"
#include "core/clock.h"
#include "core/save_report.h"
#include "harvest/run_recovery.h"
#include "history/history_list.h"
#include "history/watch_list.h"
#include "text/cp932.h"
#include "view/history_set.h"

namespace threadminder {
namespace {

std::optional<std::u16string> HomeOption(const TmindOptions& options) {
  if (!options.home) return std::nullopt;
  return FromUtf8(*options.home);
}

// Index in `history` of entry N of the list as `tmind history` numbers it (newest first), or
// nullopt after telling the user that there is no such entry. record.dat keeps its order.
std::optional<std::size_t> ListedIndex(const HistoryStore& history, const TmindOptions& options,
                                       const Clock& clock, const CliContext& cli) {
  const long long number = options.history.number;
  // Numbers run from 1 to the entry count; 0, a negative or a too-large number is refused here,
  // and callers turn that into the usage exit status.
  if (number < 1 || number > static_cast<long long>(history.size())) {
    cli.err << "tmind: " << HistoryOptionName(options.history.action) << ": no entry " << number
            << " in the history (" << history.size() << " entries; `tmind history` lists "
            << "them)\n";
    return std::nullopt;
  }
  // SortedOrder maps list positions to storage indexes, so number 2 reads SortedOrder[1].
  return history.SortedOrder(clock)[static_cast<std::size_t>(number - 1)];
}

// --set N: as the window's Set, then saved as the window saves on exit.
int SetCommand(const TmindOptions& options, const CliContext& cli, Dialogs& dialogs) {
  CliEventPump pump;
  // Unlike the other actions, --set uses the full start-up and loads settings with their board and
  // output definitions, since SetHistoryToMain needs them.
  std::optional<AppPaths> paths = StartUp(HomeOption(options), FindBundledDefsDir(), dialogs);
  if (!paths) return kExitFailure;
  SystemClock clock;
  // Recovery runs before the history is loaded, as in HistoryCommand below; a failed recovery ends
  // with the failure status.
  if (RecoverInterruptedRun(*paths, dialogs, clock) == Recovery::Failed) return kExitFailure;
  LoadedSettings loaded = LoadTmindSettings(*paths, dialogs, pump);
  HistoryStore history;
  history.LoadHistory(paths->history_path, dialogs, clock);
  const std::optional<std::size_t> index = ListedIndex(history, options, clock, cli);
  if (!index) return kExitUsage;
  const HistorySetResult set =
      SetHistoryToMain(history.Entry(*index), loaded.settings, loaded.boards, loaded.outputs);
  // Only the settings are written; --set leaves record.dat unchanged.
  if (!SaveSettingsReported(paths->settings_path, set.settings, dialogs)) return kExitFailure;
  return kExitCompleted;
}

}  // namespace

std::string HistoryLine(const HistoryEntry& e) {
  // The title comes from a page: a TAB or an escape sequence in it must stay inert.
  return TerminalField(e.last_date) + "\t" + TerminalField(e.topic_title) + "\t" +
         TerminalField(e.url1) + "\t" + TerminalField(e.from + u".." + e.last_msg_no) + "\t" +
         TerminalField(e.outfile);
}

int HistoryCommand(const TmindOptions& options, const CliContext& cli) {
  TerminalDialogs dialogs(options.answers,
                          {cli.in, cli.err, cli.in_is_terminal, cli.err_is_terminal});
  const HistoryAction action = options.history.action;
  // --set returns here, before the lighter path below that resolves the home folder without
  // StartUp.
  if (action == HistoryAction::Set) return SetCommand(options, cli, dialogs);

  const std::u16string app_dir = ResolveAppDir(HomeOption(options));
  // With no home folder there is nothing to read; the message is shown and the failure status
  // returned.
  if (app_dir.empty()) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error,
                        u"ホームフォルダが見つかりません。--home でフォルダを指定してください");
    return kExitFailure;
  }
  const AppPaths paths = MakeAppPaths(app_dir);
  SystemClock clock;
  if (RecoverInterruptedRun(paths, dialogs, clock) == Recovery::Failed) return kExitFailure;
  HistoryStore history;
  history.LoadHistory(paths.history_path, dialogs, clock);

  if (action == HistoryAction::List) {
    // An empty history is a warning, not a failure: the exit status is 0.
    if (history.empty()) {
      dialogs.ShowMessage(kAppName, DialogIcon::Warning, u"履歴情報は有りません\r\n");
      return kExitCompleted;
    }
    const std::vector<std::size_t> order = history.SortedOrder(clock);
    // Numbered from 1, newest first: the N that --detail, --set, --delete and --comment take.
    for (std::size_t i = 0; i < order.size(); ++i)
      cli.out << (i + 1) << '\t' << HistoryLine(history.Entry(order[i])) << '\n';
    cli.out.flush();
    return kExitCompleted;
  }

  const std::optional<std::size_t> index = ListedIndex(history, options, clock, cli);
  if (!index) return kExitUsage;
  if (action == HistoryAction::Detail) {
    const HistoryEntry entry = history.Entry(*index);
    // The output definitions are read only to name the entry's output type in the detail text.
    const DefinitionList<OutputListEntry> outputs =
        FillOutputList(paths.app_dir, paths.settings_path);
    cli.out << TerminalText(HistoryDetailText(entry, OutputTypeName(outputs, entry.out_file)));
    cli.out.flush();
    return kExitCompleted;
  }

  if (action == HistoryAction::Follow || action == HistoryAction::Unfollow) {
    WatchList watch;
    // The follow list is its own file in the home folder: loaded, changed for this one entry and
    // saved right away.
    const std::u16string watch_path = paths.app_dir + u"watch.dat";
    watch.Load(watch_path);
    watch.Set(history.Entry(*index), action == HistoryAction::Follow);
    std::u16string error;
    if (!watch.Save(watch_path, &error)) {
      ReportSaveFailure(dialogs, u"巡回リストを保存できませんでした", watch_path, error);
      return kExitFailure;
    }
    return kExitCompleted;
  }

  if (action == HistoryAction::Delete) {
    history.Erase(*index);
  } else {
    history.SetField(*index, kHistoryComment, FromUtf8(options.history.comment));
  }
  // Saved at once: unlike the window, no later run end or exit saves for us.
  if (!SaveHistoryReported(history, paths.history_path, dialogs)) return kExitFailure;
  return kExitCompleted;
}

}  // namespace threadminder
