#include "harvest/harvest_run.h"

#include <exception>
#include <filesystem>
#include <new>
#include <optional>

#include "app/app_dir.h"
#include "app/settings_file.h"
#include "core/app_info.h"
#include "core/board_definition.h"
#include "core/file_size_limit.h"
#include "core/output_type.h"
#include "core/save_report.h"
#include "harvest/harvest_loop.h"
#include "harvest/journal_writer.h"
#include "harvest/run_context.h"
#include "harvest/run_ending.h"
#include "harvest/run_errors.h"
#include "harvest/run_start_up.h"
#include "harvest/run_validation.h"
#include "text/cp932.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

// Checks, definitions and start-up.
StartOutcome PrepareRun(RunContext& context) {
  MainSettings& form = context.form;
  Dialogs& dialogs = context.host.dialogs;
  const std::u16string& app_dir = context.where.app_dir;
  if (!ValidateRunRequest(form, context.host.clock.Now(), dialogs)) return StartOutcome::Refused;
  if (!CheckBoardFileExists(form, app_dir, dialogs)) return StartOutcome::Refused;
  std::optional<BoardDefinition> board = LoadBoardDefinition(app_dir + form.board.file, dialogs);
  if (!board) return StartOutcome::Refused;
  std::optional<OutputType> output = LoadOutputType(app_dir, form.output.file, dialogs);
  if (!output) return StartOutcome::Refused;
  context.run.board = std::move(*board);
  context.run.output = std::move(*output);
  context.run.item_values.assign(context.run.board.items.size(), std::u16string());
  return StartRun(context);
}

// A journal still there means the last run was never brought up to date: going on from the
// history as loaded would write its messages a second time.
bool JournalLeftOver(const AppLocation& where, Dialogs& dialogs) {
  const std::u16string path = JournalPath(where.app_dir);
  std::error_code error;
  if (!std::filesystem::exists(ToPath(path), error)) return false;
  dialogs.ShowMessage(kAppName, DialogIcon::Error,
                      u"前回の取得の復元が済んでいないため実行できません\r\n"
                      u"プログラムを起動し直してください\r\n" +
                          path);
  return true;
}

// The ending's saves: tmind.ini after the history that the ending saved, then the journal goes.
// False when anything stays unsaved (the user has been told; the journal stays for the next
// start).
bool SaveRunState(RunContext& context) {
  Dialogs& dialogs = context.host.dialogs;
  if (RunCondition journaled = JournalRunEnding(context); !journaled.ok()) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error, journaled.text);
  }
  const AppPaths paths = MakeAppPaths(context.where.app_dir);
  const bool settings_saved = SaveSettingsReported(paths.settings_path, context.form, dialogs);
  if (!context.history_saved || !settings_saved || !context.journal_written) {
    return context.history_saved && settings_saved;
  }
  std::u16string error;
  if (RemoveJournal(context, &error)) return true;
  ReportSaveFailure(dialogs, u"ファイルを削除できませんでした", JournalPath(context.where.app_dir),
                    error);
  return false;
}

}  // namespace

RunSummary HarvestRun(MainSettings& form, HistoryStore& history, const AppLocation& where,
                      RunHost& host) {
  RunSummary summary;
  TreatFileSizeLimitAsWriteError();
  const HomeLock lock(where.app_dir);
  summary.home = lock.state();
  if (!lock.held()) {
    ReportHomeLockRefusal(host.dialogs, lock);
    summary.saved = lock.state() == HomeLock::State::InUse;
    return summary;
  }
  if (JournalLeftOver(where, host.dialogs)) {
    summary.saved = false;
    return summary;
  }

  HarvestRunState run;
  run.ask_on_error = true;
  RunContext context{form, history, where, host, run, {}};
  try {
    switch (PrepareRun(context)) {
      case StartOutcome::Go:
        host.fetcher.SetUserAgent(run.board.useragent);
        BeginJournal(context);
        summary.result = RunHarvestLoop(context);
        break;
      case StartOutcome::Aborted:
        context.history_saved = SaveHistoryReported(history, where.history_path, host.dialogs);
        summary.result = RunResult::Aborted;
        break;
      case StartOutcome::Refused:
        break;
    }
  } catch (const std::bad_alloc&) {
    // Out of memory outside the output steps: the message's text is let go first, so that the
    // dialog and the saves have room; the run then ends as after Abort, its progress recorded.
    run.page_text = std::u16string();
    for (std::u16string& value : run.item_values) value = std::u16string();
    host.dialogs.ShowMessage(kAppName, DialogIcon::Error, kOutOfMemoryText);
    try {
      summary.result = AbortRun(context);
    } catch (const std::bad_alloc&) {
      context.history_saved = SaveHistoryReported(history, where.history_path, host.dialogs);
      summary.result = RunResult::Aborted;
    }
  } catch (const std::exception& error) {
    // Nothing below should throw; if it does, the run ends with what it has kept.
    host.dialogs.ShowMessage(kAppName, DialogIcon::Error, FromUtf8(error.what()));
    context.history_saved = SaveHistoryReported(history, where.history_path, host.dialogs);
    summary.result = RunResult::Aborted;
  }
  // The board's own User-Agent is for its pages only, not for the update check.
  host.fetcher.SetUserAgent({});
  if (summary.result != RunResult::Refused) summary.saved = SaveRunState(context);
  summary.messages_handled = run.done_count;
  summary.messages_without_items = run.without_items_count;
  summary.missing_pages = run.missing_pages;
  summary.busy_answers = run.busy_answers;
  summary.files_written = std::move(context.files_written);
  return summary;
}

}  // namespace threadminder
