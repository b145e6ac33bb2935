#include <ostream>

#include "app/app_dir.h"
#include "cli/exit_status.h"
#include "cli/terminal_dialogs.h"
#include "cli/tmind_commands.h"
#include "core/app_info.h"
#include "core/clock.h"
#include "text/cp932.h"

namespace threadminder {

std::string HistoryLine(const HistoryEntry& e) {
  // The title comes from a page: a TAB or an escape sequence in it must stay inert.
  return TerminalField(e.last_date) + "\t" + TerminalField(e.topic_title) + "\t" +
         TerminalField(e.url1) + "\t" + TerminalField(e.from + u".." + e.last_msg_no) + "\t" +
         TerminalField(e.outfile);
}

int HistoryCommand(const TmindOptions& options, const CliContext& cli) {
  TerminalDialogs dialogs(options.answers,
                          {cli.in, cli.err, cli.in_is_terminal, cli.err_is_terminal});
  std::optional<std::u16string> home;
  if (options.home) home = FromUtf8(*options.home);
  const std::u16string app_dir = ResolveAppDir(home);
  if (app_dir.empty()) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error,
                        u"ホームフォルダが見つかりません。--home でフォルダを指定してください");
    return kExitFailure;
  }
  const AppPaths paths = MakeAppPaths(app_dir);
  SystemClock clock;
  HistoryStore history;
  history.LoadHistory(paths.history_path, dialogs, clock);
  if (history.entries.empty()) {
    dialogs.ShowMessage(kAppName, DialogIcon::Warning, u"履歴情報は有りません\r\n");
    return kExitCompleted;
  }
  // Sorted for showing only: record.dat keeps its order.
  HistoryStore sorted = history;
  sorted.SortHistory(clock);
  for (const auto& entry : sorted.entries) cli.out << HistoryLine(entry) << '\n';
  cli.out.flush();
  return kExitCompleted;
}

}  // namespace threadminder
