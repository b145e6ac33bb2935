#include "harvest/harvest_loop.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "core/app_info.h"
#include "harvest/extraction.h"
#include "harvest/journal_writer.h"
#include "harvest/message_output.h"
#include "harvest/page_fetch.h"
#include "harvest/polite_fetch.h"
#include "harvest/progress_line.h"
#include "harvest/run_ending.h"
#include "harvest/run_errors.h"
#include "harvest/run_validation.h"
#include "text/japanese_convert.h"
#include "text/number.h"

namespace threadminder {
namespace {

enum class UpToDate { Yes, No, Cancelled };

// The first page of a continued topic has no newest number: usually the message after the last
// one does not exist yet. When the history says the topic ended at from - 1, that page is asked
// once; if it names from - 1 as the newest, there is nothing new.
UpToDate CheckUpToDate(RunContext& context) {
  HarvestRunState& run = context.run;
  const int item = run.board.maxmsg_item;
  if (run.history_index < 0 || run.msg_no != run.from_no || run.from_no < 2 || item < 0) {
    return UpToDate::No;
  }
  const HistoryEntry entry = context.history.Entry(static_cast<std::size_t>(run.history_index));
  if (!IsNumeric(entry.last_msg_no) ||
      RoundToWhole<std::int64_t>(ReadNumber(entry.last_msg_no)) != run.from_no - 1) {
    return UpToDate::No;
  }
  run.msg_no = run.from_no - 1;
  PageFetch page = FetchMessagePage(context);
  run.msg_no = run.from_no;
  if (page.result == PageFetch::Result::Cancelled) return UpToDate::Cancelled;
  if (page.result != PageFetch::Result::Page) return UpToDate::No;
  run.page_text = DecodeBoardPage(run.board, page.bytes, page.content_type);
  PreparePage(run);
  ExtractItems(run);
  if (item >= static_cast<int>(run.item_values.size())) return UpToDate::No;
  const std::int64_t newest = RoundToWhole<std::int64_t>(ReadNumber(run.item_values[item]));
  return newest == run.from_no - 1 ? UpToDate::Yes : UpToDate::No;
}

// Newest-message mode: reads the newest number on the first page and whenever the run has
// caught up with it, moving `to` along; ends the run when no usable number is there.
std::optional<RunResult> FollowNewestMessage(RunContext& context) {
  HarvestRunState& run = context.run;
  const long long previous = run.max_msg_no;
  const int item = run.board.maxmsg_item;
  if ((run.max_msg_no == 0 || run.max_msg_no == run.msg_no) && item >= 0 &&
      item < static_cast<int>(run.item_values.size())) {
    const double newest = ReadNumber(run.item_values[item]);
    // A page claiming an absurd newest number ends the following like a missing one.
    run.max_msg_no =
        std::fabs(newest) <= kMaxMessageNumber ? RoundToWhole<std::int64_t>(newest) : 0;
    if (run.max_msg_no > run.msg_no) {
      context.form.to = NumberText(static_cast<double>(run.max_msg_no));
    }
  }
  if (previous != 0) return std::nullopt;
  Dialogs& dialogs = context.host.dialogs;
  if (run.max_msg_no == 0) {
    switch (CheckUpToDate(context)) {
      case UpToDate::Yes:
        return EndUpToDate(context);
      case UpToDate::Cancelled:
        return CancelRun(context);
      case UpToDate::No:
        break;
    }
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

// The message counts as handled; the journal moves past it. False when its journal could not be
// written and the user chose Abort.
bool CountMessage(RunContext& context) {
  HarvestRunState& run = context.run;
  run.last_msg_no = run.msg_no;
  ++run.done_count;
  if (run.all_items_empty) ++run.without_items_count;
  if (IsGoneStatus(run.page_status)) ++run.missing_pages;
  for (;;) {
    RunCondition journaled = JournalAfterMessage(context);
    if (journaled.ok()) return true;
    switch (HandleRunCondition(context.host.dialogs, journaled, run.current_file)) {
      case ErrorChoice::Retry:
        continue;
      case ErrorChoice::Ignore:
        return true;
      case ErrorChoice::Abort:
        return false;
    }
  }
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

    run.page_text = DecodeBoardPage(board, page.bytes, page.content_type);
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
        if (run.written_msg_no == run.msg_no) {
          // Only a step after the message (its index line) failed: the message is in its file,
          // so the next run goes on after it.
          run.last_msg_no = run.msg_no;
          ++run.done_count;
          if (run.all_items_empty) ++run.without_items_count;
          JournalAfterMessage(context);
          ++run.msg_no;
        }
        return AbortRun(context);
      case OutputOutcome::Written:
        break;
    }

    if (run.open_after_first) {
      context.host.pump.Sleep(std::chrono::milliseconds(1000));
      context.host.shell.Open(run.current_file);
      run.open_after_first = false;
    }
    if (!CountMessage(context)) {
      ++run.msg_no;
      return AbortRun(context);
    }
    PumpRun(context);
    ++run.msg_no;
  }
}

}  // namespace threadminder
