#include "harvest/harvest_loop.h"

#include <chrono>
#include <optional>

#include "core/app_info.h"
#include "harvest/extraction.h"
#include "harvest/message_output.h"
#include "harvest/page_fetch.h"
#include "harvest/progress_line.h"
#include "harvest/run_ending.h"
#include "text/japanese_convert.h"
#include "text/number.h"

namespace threadminder {
namespace {

// Newest-message mode: reads the newest number on the first page and whenever the run has
// caught up with it, moving `to` along; ends the run when no usable number is there.
std::optional<RunResult> FollowNewestMessage(RunContext& context) {
  HarvestRunState& run = context.run;
  const long long previous = run.max_msg_no;
  const int item = run.board.maxmsg_item;
  if ((run.max_msg_no == 0 || run.max_msg_no == run.msg_no) && item >= 0 &&
      item < static_cast<int>(run.item_values.size())) {
    run.max_msg_no = RoundToWhole<std::int64_t>(ReadNumber(run.item_values[item]));
    if (run.max_msg_no > run.msg_no) {
      context.form.to = NumberText(static_cast<double>(run.max_msg_no));
    }
  }
  if (previous != 0) return std::nullopt;
  Dialogs& dialogs = context.host.dialogs;
  if (run.max_msg_no == 0) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error,
                        u"最大メッセージ数が取得できなかったので処理を中断します");
    return StopRunWithStatus(context);
  }
  if (run.max_msg_no < run.from_no) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error,
                        u"メッセージ番号" + NumberText(static_cast<double>(run.from_no)) +
                            u"以降のデータはありませんでした\r\n最大メッセージ数=" +
                            NumberText(static_cast<double>(run.max_msg_no)));
    return StopRunWithStatus(context);
  }
  return std::nullopt;
}

}  // namespace

RunResult RunHarvestLoop(RunContext& context) {
  HarvestRunState& run = context.run;
  MainSettings& form = context.form;
  const BoardDefinition& board = run.board;
  for (;;) {
    const double to_no = ReadNumber(form.to);
    if (to_no < static_cast<double>(run.msg_no)) return CompleteRun(context);
    run.timeout_retries = 0;
    form.status = ProgressLine(run.msg_no, run.from_no, to_no, SecondsSinceStart(context));
    if (run.msg_no > run.from_no && board.wait > 0) {
      form.status += u" (ウェイト" + NumberText(board.wait) + u"秒挿入)";
      PumpAndSleep(context, board.wait);
    }

    PageFetch page = FetchMessagePage(context);
    switch (page.result) {
      case PageFetch::Result::Cancelled:
        return CancelRun(context);
      case PageFetch::Result::GaveUp:
        return StopRun(context, run.msg_no);
      case PageFetch::Result::Aborted:
        return AbortRun(context);
      case PageFetch::Result::Page:
        break;
    }

    run.page_text = DecodePage(page.bytes, board.charchange);
    PreparePage(run);
    ExtractItems(run);
    if (IsBusyPage(run)) {
      form.status += u" (サーバビジー" + NumberText(board.retrysec) + u"秒後に再試行)";
      PumpAndSleep(context, board.retrysec);
      continue;
    }
    if (CheckDataError(run, form, context.host.dialogs) == DataErrorAnswer::Stop) {
      return StopRunWithStatus(context);
    }
    ApplySpecialProcessing(run);
    if (form.maxmsg) {
      if (auto ended = FollowNewestMessage(context)) return *ended;
    }

    switch (OutputMessage(context)) {
      case OutputOutcome::EndRun:
        return EndRunAtOnce(context);
      case OutputOutcome::Aborted:
        return AbortRun(context);
      case OutputOutcome::Written:
        break;
    }

    if (run.open_after_first) {
      context.host.pump.Sleep(std::chrono::milliseconds(1000));
      context.host.shell.Open(run.current_file);
      run.open_after_first = false;
    }
    run.last_msg_no = run.msg_no;
    ++run.done_count;
    PumpRun(context);
    ++run.msg_no;
  }
}

}  // namespace threadminder
