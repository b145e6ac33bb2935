#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_info.h"
#include "harvest/output_files.h"
#include "harvest/output_io.h"
#include "text/date_time.h"
#include "text/file_name.h"
#include "text/number.h"

namespace threadminder {
namespace {

// Beeps and asks whether to append to an existing file; true for Yes. An answer settled up
// front is taken without asking.
bool AskAppend(Dialogs& dialogs, std::u16string_view path, std::optional<bool> answer) {
  if (answer) return *answer;
  std::u16string text = u"ファイル（";
  text += path;
  text += u"）が既に存在します\r\nこのファイルにデータを追加しますか？";
  dialogs.Beep();
  return dialogs.AskYesNo(kAppName, text);
}

// The date number naming a file of a date split: yyyymmdd, yyyy + week without leading zero,
// or yyyymm.
long long DateFileNumber(const DateTime& d, int kind) {
  const long long year = d.year;
  if (kind == 0) return (year * 100 + d.month) * 100 + d.day;
  if (kind == 1) {
    const long long week = RoundToWhole<std::int64_t>(ReadNumber(FormatDateTime(d, u"ww")));
    return year * (week < 10 ? 10 : 100) + week;
  }
  return year * 100 + d.month;
}

}  // namespace

OutputStep TitleAsFileName(HarvestRunState& run, MainSettings& form, Dialogs& dialogs,
                           const Clock& clock, std::optional<bool> append_answer) {
  if (!form.topictofilename) return OutputStep::Continue;

  const std::size_t slash = form.outfile.rfind(kPathSeparator);
  form.outfile.resize(slash == std::u16string::npos ? 0 : slash + 1);
  if (run.topic_title.empty()) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error,
                        u"タイトルが取得できなかったため、ファイル名を設定できませんでした");
    return OutputStep::EndRun;
  }

  // The title comes from a web page: MakeFileName only ever names a plain file in the folder.
  form.outfile += MakeFileName(run.topic_title, clock.Now());
  form.outfile += u'.';
  form.outfile += form.output.mark;

  if (!form.devide && PathExists(form.outfile) &&
      !AskAppend(dialogs, form.outfile, append_answer)) {
    return OutputStep::EndRun;
  }
  return OutputStep::Continue;
}

OutputDecision SplitDecision(HarvestRunState& run, const MainSettings& form, Dialogs& dialogs,
                             bool first_message, std::optional<bool> append_answer) {
  OutputDecision decision;
  run.seen_absent.clear();
  if (!form.devide) return decision;
  if (form.devidekind == 1 && run.board.postdate_item < 0) {
    decision.condition = RunCondition::Failed(
        u"投稿年月日のアイテムが掲示板設定ファイルにないため日付で分割できません");
    return decision;
  }
  run.prev_file_seq = run.file_seq;

  if (form.devidekind == 0) {
    run.file_count += 1;
    // Compared as read: a count of 2.6 puts two messages in each file.
    if (static_cast<double>(run.file_count) > ReadNumber(form.devidecnt)) {
      run.file_seq += 1;
      run.file_count = 1;
    }
    if (run.file_count == 1 || first_message) {
      const std::u16string file = OutputFileName(form, run.file_seq, run.file_count, false);
      // The file this run has entered already (a message for it was never written) is not one
      // that was there before the series reached it.
      const bool own = run.footer_due && run.current_file == file;
      const bool exists = PathExists(file);
      if (!exists) run.seen_absent = file;
      if (exists && !own) {
        if (first_message) {
          if (form.topictofilename && !AskAppend(dialogs, file, append_answer))
            decision.step = OutputStep::EndRun;
        } else {
          // A series never writes into a file that was there before it reached it.
          std::u16string next;
          while (PathExists(next = OutputFileName(form, run.file_seq, run.file_count, false))) {
            run.file_seq += 1;
          }
          run.seen_absent = std::move(next);
        }
      }
    }
  } else if (form.devidekind == 1) {
    const std::size_t index = static_cast<std::size_t>(run.board.postdate_item);
    std::optional<DateTime> date;
    if (index < run.item_values.size()) date = ParseDateTime(run.item_values[index]);
    run.file_seq =
        DateFileNumber(date.value_or(DateTime{1970, 1, 1, 9, 0, 0}), form.devidedatekind);
  } else if (form.devidekind == 2) {
    const std::optional<std::uint64_t> size =
        WrittenSize(run, OutputFileName(form, run.file_seq, run.file_count, false));
    if (size && static_cast<double>(*size) > ReadNumber(form.devidefilesize) * 1024) {
      run.file_seq += 1;
    }
  }
  return decision;
}

}  // namespace threadminder
