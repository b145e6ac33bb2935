#include "harvest/run_ending.h"

#include <cmath>

#include "core/app_info.h"
#include "harvest/output_files.h"
#include "harvest/run_errors.h"
#include "harvest/run_start_up.h"
#include "text/number.h"

namespace threadminder {
namespace {

std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

bool AnythingHandled(const RunContext& context) { return context.run.msg_no > context.run.from_no; }

void SaveHistory(RunContext& context) { context.history.SaveHistory(context.where.history_path); }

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

void UpdateHistoryEntry(RunContext& context) {
  HarvestRunState& run = context.run;
  const MainSettings& form = context.form;
  std::vector<HistoryEntry>& entries = context.history.entries;
  if (run.history_index < 0 || run.history_index >= static_cast<int>(entries.size())) {
    // The output may have been named after the topic since start-up.
    run.history_index = context.history.FindHistoryEntry(MakeHistoryProbe(form), form.devide);
    if (run.history_index < 0) {
      entries.emplace_back();
      run.history_index = static_cast<int>(entries.size()) - 1;
    }
  }
  HistoryEntry& entry = entries[run.history_index];
  entry.url1 = form.url1;
  entry.url2 = form.url2;
  entry.from = form.from;
  entry.to = form.to;
  entry.maxmsg = Flag(form.maxmsg);
  entry.bbs_file = form.board.file;
  entry.out_file = form.output.file;
  entry.outfile = form.outfile;
  entry.topictofilename = Flag(form.topictofilename);
  entry.createtitleindex = Flag(form.createtitleindex);
  entry.nooutblank = Flag(form.nooutblank);
  entry.devide = Flag(form.devide);
  entry.devidekind = NumberText(form.devidekind);
  entry.devidecnt = form.devidecnt;
  entry.file_seq = NumberText(static_cast<double>(run.file_seq));
  entry.file_count = NumberText(static_cast<double>(run.file_count));
  entry.devidedatekind = NumberText(form.devidedatekind);
  entry.devidefilesize = form.devidefilesize;
  entry.bbs_name = form.board.name;
  entry.topic_title = run.topic_title;
  entry.last_msg_no = NumberText(static_cast<double>(run.last_msg_no));
  entry.last_date = FormatDateTime(context.host.clock.Now(), u"yyyy/mm/dd hh:nn:ss");
  entry.total_count =
      NumberText(std::round(ReadNumber(entry.total_count)) + static_cast<double>(run.done_count));
  entry.total_seconds = NumberText(std::round(ReadNumber(entry.total_seconds)) +
                                   static_cast<double>(SecondsSinceStart(context)));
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

RunResult EndRunAtOnce(RunContext& context) { return StopRun(context, context.run.msg_no); }

}  // namespace threadminder
