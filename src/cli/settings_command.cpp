#include <algorithm>
#include <ostream>

#include "app/app_dir.h"
#include "app/home_lock.h"
#include "app/settings_file.h"
#include "cli/cli_event_pump.h"
#include "cli/exit_status.h"
#include "cli/option_table.h"
#include "cli/terminal_dialogs.h"
#include "cli/tmind_commands.h"
#include "cli/tmind_settings.h"
#include "core/app_info.h"
#include "core/clock.h"
#include "harvest/run_recovery.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

void PrintSettings(const AppPaths& paths, const LoadedSettings& loaded, std::ostream& out) {
  std::string text = "home         " + ToUtf8(paths.app_dir) + "\n";
  for (std::string_view name : SettingNames()) {
    std::string line(name);
    line.resize(std::max<std::size_t>(line.size() + 1, 13), ' ');
    text += line + SettingValue(name, loaded.settings);
    if (!SettingSaved(name, paths.settings_path)) text += "  (default)";
    text += "\n";
  }
  out << text;
  out.flush();
}

// Every [main] key back to its default in one replace; lines of other sections stay.
int ResetSettings(const AppPaths& paths, Dialogs& dialogs) {
  // Not while a run works with the settings it loaded: its save would undo the reset.
  const HomeLock lock(paths.app_dir);
  if (!lock.held()) {
    ReportHomeLockRefusal(dialogs, lock);
    return lock.state() == HomeLock::State::InUse ? kExitRefused : kExitFailure;
  }
  dialogs.Beep();
  if (!dialogs.AskYesNo(
          kAppName, u"tmind.ini の設定をすべて既定値に戻しますか？\r\n" + paths.settings_path)) {
    return kExitStopped;
  }
  MainSettings defaults = DefaultSettings(paths).settings;
  // No saved choice of definitions: the lists choose as on a first start.
  defaults.board = {};
  defaults.output = {};
  if (!SaveSettingsReported(paths.settings_path, defaults, dialogs)) return kExitFailure;
  return kExitCompleted;
}

}  // namespace

int SettingsCommand(const TmindOptions& options, const CliContext& cli) {
  TerminalDialogs dialogs(options.answers,
                          {cli.in, cli.err, cli.in_is_terminal, cli.err_is_terminal});
  dialogs.quiet = options.verbosity == Verbosity::Quiet;
  CliEventPump pump;
  std::optional<std::u16string> home;
  if (options.home) home = FromUtf8(*options.home);
  std::optional<AppPaths> paths = StartUp(home, FindBundledDefsDir(), dialogs);
  if (!paths) return kExitFailure;
  SystemClock clock;
  // What an unfinished run left is brought in first: the next run would see it so.
  if (RecoverInterruptedRun(*paths, dialogs, clock) == Recovery::Failed) return kExitFailure;
  if (options.reset) return ResetSettings(*paths, dialogs);
  const LoadedSettings loaded = LoadTmindSettings(*paths, dialogs, pump);
  PrintSettings(*paths, loaded, cli.out);
  return kExitCompleted;
}

}  // namespace threadminder
