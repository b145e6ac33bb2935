#include "harvest/run_ending.h"

#include "core/app_info.h"
#include "harvest/history_update.h"
#include "harvest/journal_writer.h"
#include "harvest/output_files.h"
#include "harvest/output_io.h"
#include "harvest/run_errors.h"
#include "harvest/run_start_up.h"
#include "text/number.h"

namespace threadminder {
namespace {

bool AnythingHandled(const RunContext& context) { return context.run.msg_no > context.run.from_no; }

// The output reaches the disk before the history that counts it, so a power loss never leaves
// record.dat ahead of the files; then record.dat, reported when it cannot be saved. The journal
// takes the ending's values first: syncing can take long on a busy disk, and a kill meanwhile
// should bring the history and tmind.ini to the ending, not to the last message. (The run's last
// saves record them again and report a journal that cannot be written.)
void SaveHistory(RunContext& context) {
  context.run.kept_file.file().Close();
  JournalRunEnding(context);
  SyncFiles(context.files_written);
  context.history_saved =
      SaveHistoryReported(context.history, context.where.history_path, context.host.dialogs);
}

// Writes the footer with the error handling of the run; false when the user chose Abort.
bool WriteFooterAsked(RunContext& context) {
  for (;;) {
    RunCondition condition = WriteFooter(context.run, context.form);
    if (condition.ok()) return true;
    switch (HandleRunCondition(context.host.dialogs, condition, context.run.current_file)) {
      case ErrorChoice::Retry:
        continue;
      case ErrorChoice::Ignore:
        return true;
      case ErrorChoice::Abort:
        return false;
    }
  }
}

// A run that ends during its first message may already have entered its output file (header
// written or footer slot blanked): the file still gets its slot, so a later run that blanks the
// last 200 bytes never hits a header or a message. A no-op when no file was entered.
void CloseEnteredFile(RunContext& context) { WriteFooter(context.run, context.form); }

// The common end of a run that handled messages: history entry and the next first number.
void RecordRun(RunContext& context, long long next_start) {
  UpdateHistoryEntry(context);
  context.form.from = NumberText(static_cast<double>(next_start));
}

}  // namespace

std::u16string InterruptedStatus(long long msg_no) {
  return u"処理中断 MSG:" + NumberText(static_cast<double>(msg_no - 1)) + u"まで処理済み";
}

RunResult CompleteRun(RunContext& context) {
  long long next_start = context.run.msg_no;
  if (AnythingHandled(context)) {
    if (!WriteFooterAsked(context)) {
      RecordRun(context, next_start);
      SaveHistory(context);
      return RunResult::Aborted;
    }
    RecordRun(context, next_start);
  }
  context.form.to = NumberText(static_cast<double>(next_start));
  RunHost& host = context.host;
  bool show = true;
  if (host.ask_completion) {
    host.dialogs.Beep();
    show = host.dialogs.AskYesNo(kAppName, u"処理が完了しました\r\n結果を表示しますか？");
  }
  if (show && host.show_result) host.show_result();
  context.form.status = u"取得完了";
  SaveHistory(context);
  return RunResult::Completed;
}

RunResult StopRun(RunContext& context, long long next_start) {
  if (AnythingHandled(context)) {
    bool footer_written = WriteFooterAsked(context);
    RecordRun(context, next_start);
    SaveHistory(context);
    return footer_written ? RunResult::Stopped : RunResult::Aborted;
  }
  CloseEnteredFile(context);
  SaveHistory(context);
  return RunResult::Stopped;
}

RunResult CancelRun(RunContext& context) {
  long long msg_no = context.run.msg_no;
  context.host.dialogs.ShowMessage(kAppName, DialogIcon::Error,
                                   u"処理を中断します。MSG:" +
                                       NumberText(static_cast<double>(msg_no - 1)) +
                                       u"まで処理しました。");
  context.form.status = InterruptedStatus(msg_no);
  return StopRun(context, msg_no);
}

RunResult StopRunWithStatus(RunContext& context) {
  context.form.status = InterruptedStatus(context.run.msg_no);
  return StopRun(context, context.run.msg_no);
}

RunResult AbortRun(RunContext& context) {
  if (AnythingHandled(context)) {
    // The user has already chosen to abort: a footer that cannot be written is left out.
    WriteFooter(context.run, context.form);
    RecordRun(context, context.run.msg_no);
  } else {
    CloseEnteredFile(context);
  }
  SaveHistory(context);
  return RunResult::Aborted;
}

RunResult EndUpToDate(RunContext& context) {
  CloseEnteredFile(context);
  SaveHistory(context);
  context.form.status = u"新しいメッセージはありません";
  return RunResult::Completed;
}

RunResult EndRunAtOnce(RunContext& context) { return StopRun(context, context.run.msg_no); }

}  // namespace threadminder
