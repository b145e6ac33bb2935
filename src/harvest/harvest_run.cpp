#include "harvest/harvest_run.h"

#include <exception>
#include <new>
#include <optional>

#include "core/app_info.h"
#include "core/board_definition.h"
#include "core/output_type.h"
#include "harvest/harvest_loop.h"
#include "harvest/run_context.h"
#include "harvest/run_start_up.h"
#include "harvest/run_validation.h"
#include "text/cp932.h"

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

}  // namespace

RunSummary HarvestRun(MainSettings& form, HistoryStore& history, const AppLocation& where,
                      RunHost& host) {
  HarvestRunState run;
  run.ask_on_error = true;
  RunContext context{form, history, where, host, run, {}};
  RunSummary summary;
  try {
    switch (PrepareRun(context)) {
      case StartOutcome::Go:
        summary.result = RunHarvestLoop(context);
        break;
      case StartOutcome::Aborted:
        history.SaveHistory(where.history_path);
        summary.result = RunResult::Aborted;
        break;
      case StartOutcome::Refused:
        break;
    }
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    // Nothing below should throw; if it does, the run ends with what it has kept.
    host.dialogs.ShowMessage(kAppName, DialogIcon::Error, FromUtf8(error.what()));
    history.SaveHistory(where.history_path);
    summary.result = RunResult::Aborted;
  }
  summary.messages_handled = run.done_count;
  summary.files_written = std::move(context.files_written);
  return summary;
}

}  // namespace threadminder
