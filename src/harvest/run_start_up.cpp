/*
 * Prepares a harvest run for its loop. StartRun resets the run's counters, finds the topic in the
 * history so that a split series continues its numbering, asks about appending to an existing
 * fixed output file, and applies the network settings. MakeHistoryProbe builds both the lookup
 * probe and new_history from the form, so the lookup and the stored entry name the topic alike.
 */
#include "harvest/run_start_up.h"

#include <filesystem>

#include "core/app_info.h"
#include "harvest/output_files.h"
#include "harvest/page_fetch.h"
#include "harvest/run_errors.h"
#include "text/cp932.h"
#include "text/number.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

long long WholeNumber(std::u16string_view text) {
  // Form and history numbers are texts: this reads one and rounds it to a whole count.
  return RoundToWhole<std::int64_t>(ReadNumber(text));
}

enum class FileCheck { Absent, Present, Aborted };

// Whether an ordinary file is at `path`; a file system failure goes to the error dialog.
FileCheck TestOutputFile(RunContext& context, const std::u16string& path) {
  for (;;) {
    std::error_code error;
    bool present = std::filesystem::is_regular_file(ToPath(path), error);
    // A missing file, or a path through something that is not a folder, is a plain answer: the
    // file is absent.
    if (!error || error == std::errc::no_such_file_or_directory ||
        error == std::errc::not_a_directory) {
      return present ? FileCheck::Present : FileCheck::Absent;
    }
    switch (AskOnRunError(context.host.dialogs, FromUtf8(error.message()) + u"\r\n" + path)) {
      case ErrorChoice::Retry:
        continue;
      case ErrorChoice::Ignore:
        // Ignore treats the file as absent, so the run starts without the append question.
        return FileCheck::Absent;
      case ErrorChoice::Abort:
        return FileCheck::Aborted;
    }
  }
}

bool AppendToExistingFile(RunHost& host, const std::u16string& file) {
  // An answer settled in host.append_answer is taken without asking.
  if (host.append_answer) return *host.append_answer;
  host.dialogs.Beep();
  return host.dialogs.AskYesNo(kAppName, u"ファイル（" + file + u"）が既に存在します\r\n" +
                                             u"このファイルにデータを追加しますか？");
}

}  // namespace

HistoryEntry MakeHistoryProbe(const MainSettings& form) {
  HistoryEntry probe;
  probe.url1 = form.url1;
  probe.url2 = form.url2;
  probe.out_file = form.output.file;
  probe.outfile = form.outfile;
  probe.devidekind = NumberText(form.devidekind);
  return probe;
}

bool FindTopicInHistory(RunContext& context) {
  HarvestRunState& run = context.run;
  // The split kind is compared only when the form splits.
  run.history_index =
      context.history.FindHistoryEntry(MakeHistoryProbe(context.form), context.form.devide);
  if (run.history_index < 0) return false;
  const HistoryEntry found = context.history.Entry(run.history_index);
  run.file_seq = WholeNumber(found.file_seq);
  run.file_count = WholeNumber(found.file_count);
  // SplitDecision overwrites prev_file_seq before each split; this is its value until then.
  run.prev_file_seq = run.file_seq;
  return true;
}

StartOutcome StartRun(RunContext& context) {
  HarvestRunState& run = context.run;
  MainSettings& form = context.form;
  Dialogs& dialogs = context.host.dialogs;

  run.topic_title.clear();
  run.max_msg_no = 0;
  run.done_count = 0;
  run.last_msg_no = 0;
  run.start_time = context.host.clock.Now();
  run.start_elapsed = context.host.clock.Elapsed();

  run.new_history = MakeHistoryProbe(form);
  if (FindTopicInHistory(context)) {
    run.topic_title = context.history.Field(run.history_index, kHistoryTopicTitle);
  } else {
    // A topic new to the history starts its series at file 1 with no messages counted.
    run.file_seq = 1;
    run.file_count = 0;
    run.prev_file_seq = 1;
  }

  // Only a fixed, unsplit name is known now; a title name or a split file is checked later by
  // TitleAsFileName and SplitDecision.
  if (!form.topictofilename && !form.devide) {
    run.current_file = OutputFileName(form, run.file_seq, run.file_count + 1, false);
    switch (TestOutputFile(context, run.current_file)) {
      case FileCheck::Aborted:
        return StartOutcome::Aborted;
      case FileCheck::Present:
        if (!AppendToExistingFile(context.host, run.current_file)) return StartOutcome::Refused;
        break;
      case FileCheck::Absent:
        break;
    }
  }

  form.status = u"初期設定";
  if (!ApplyNetworkSettings(form, context.host.fetcher, dialogs)) {
    // The status is cleared again, so the form does not show a start that never happened.
    form.status.clear();
    return StartOutcome::Refused;
  }
  // The loop begins at the form's left number, whether or not the topic was found in the history.
  run.from_no = WholeNumber(form.from);
  run.msg_no = run.from_no;
  run.open_after_first = form.read;
  return StartOutcome::Go;
}

}  // namespace threadminder
