/*
 * Downloads the selected definitions in list order and installs each one: fetch, write beside the
 * target, check that it loads, back up the old file, rename over it. Each failing step goes
 * through the run-error dialog, where Retry repeats the step, Ignore leaves this file alone and
 * Abort ends all downloads. DownloadSelectedUpdates counts the outcomes in a DownloadSummary.
 * Between file steps the event pump runs and a one-second pause follows, while form.status names
 * the file and step.
 */
#include "update/download_updates.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "core/app_info.h"
#include "harvest/page_fetch.h"
#include "harvest/run_errors.h"
#include "text/number.h"
#include "text/path_text.h"
#include "update/definition_install.h"
#include "update/site_request.h"

namespace threadminder {
namespace {

constexpr auto kFileStepPause = std::chrono::milliseconds(1000);
// The download of a whole file may take longer than one page.
constexpr int kDownloadExtraSeconds = 60;

// Done: the step succeeded. Skip: the user chose Ignore, or the file was rejected. Abort: stop all
// downloads.
enum class StepResult { Done, Skip, Abort };

// Runs one file step until it succeeds or the user gives up on it in the error dialog:
// Retry repeats it, Ignore leaves this file as it is, Abort ends the downloads.
StepResult RunStep(Dialogs& dialogs, const std::function<bool(std::u16string&)>& step) {
  for (;;) {
    std::u16string error;
    if (step(error)) return StepResult::Done;
    switch (AskOnRunError(dialogs, error)) {
      case ErrorChoice::Retry:
        continue;
      case ErrorChoice::Ignore:
        return StepResult::Skip;
      case ErrorChoice::Abort:
        return StepResult::Abort;
    }
  }
}

// Pumps events so the front end shows the new status, then waits one second before the next step.
void PauseAfterFileStep(UpdateContext& context) {
  context.pump.PumpEvents();
  context.pump.Sleep(kFileStepPause);
}

// aborted with empty bytes means Abort. Not aborted with empty bytes means Ignore, which the
// caller's size check then treats as an unusable answer.
struct Download {
  bool aborted = false;
  std::string bytes;  // empty after an ignored failure
};

// Repeats the request while the user picks Retry. CheckSiteAnswer has already turned an HTTP error
// status into FetchFailed. Any other non-data outcome, such as a time-out, shows the time-out
// text.
Download FetchDefinition(UpdateContext& context, const std::u16string& url) {
  for (;;) {
    FetchOutcome outcome = CheckSiteAnswer(context.fetcher.Fetch(url));
    if (auto* data = std::get_if<FetchData>(&outcome)) return {false, std::move(data->bytes)};
    const auto* failed = std::get_if<FetchFailed>(&outcome);
    const std::u16string text = failed != nullptr ? failed->text : kSiteTimedOutText;
    switch (AskOnRunError(context.dialogs, text)) {
      case ErrorChoice::Retry:
        continue;
      case ErrorChoice::Ignore:
        return {};
      case ErrorChoice::Abort:
        return {true, {}};
    }
  }
}

// symlink_status looks at the name itself, so a dangling symlink counts as existing. An error
// reading the status counts as not existing.
bool Exists(const std::u16string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(ToPath(path), error));
}

// Removes the temporary file unless it has taken the definition's name.
struct TempFile {
  std::u16string path;
  // Runs on every return from Install, so a rejected or skipped download leaves no hidden file
  // behind.
  ~TempFile() {
    std::u16string ignored;
    if (!path.empty()) RemoveFile(path, ignored);
  }
};

// Puts the downloaded bytes in place of app_dir + file. Done: installed; Skip: the file was
// left as it is (the user has been told); Abort: the downloads end.
StepResult Install(const UpdateEntry& entry, const std::string& bytes, UpdateContext& context) {
  // app_dir ends in "/" and the caller passes only offered entries, whose file is a plain name, so
  // the target lies directly in app_dir.
  const std::u16string target = context.app_dir + entry.file;
  TempFile temp;
  StepResult result = RunStep(context.dialogs, [&](std::u16string& error) {
    std::optional<std::u16string> written = WriteBeside(target, bytes, error);
    // The path is stored as soon as the file exists, so the destructor removes it when a later
    // step ends early.
    if (written) temp.path = *written;
    return written.has_value();
  });
  if (result != StepResult::Done) return result;

  // The check reads the temporary file, so a bad download leaves the installed definition
  // untouched. The user is told and the file is skipped without a question.
  if (std::optional<std::u16string> problem = DefinitionProblem(temp.path, bytes, entry.kind)) {
    context.dialogs.ShowMessage(
        kAppName, DialogIcon::Error,
        u"ダウンロードしたファイルは設定ファイルとして読み込めないため、更新しませんでした\r\n"
        u"ファイル名：" +
            entry.file + u"\r\n" + *problem);
    return StepResult::Skip;
  }

  if (Exists(target)) {
    context.form.status = entry.file + u"バックアップファイル作成";
    const std::u16string backup = target + u".bak";
    // An old backup is removed first, because MakeBackup's link or copy fails when the backup name
    // is taken.
    if (Exists(backup)) {
      result = RunStep(context.dialogs,
                       [&](std::u16string& error) { return RemoveFile(backup, error); });
      if (result != StepResult::Done) return result;
      PauseAfterFileStep(context);
    }
    result = RunStep(context.dialogs,
                     [&](std::u16string& error) { return MakeBackup(target, backup, error); });
    if (result != StepResult::Done) return result;
    PauseAfterFileStep(context);
  }

  context.form.status = entry.file + u"更新";
  result = RunStep(context.dialogs,
                   [&](std::u16string& error) { return RenameOver(temp.path, target, error); });
  if (result != StepResult::Done) return result;
  // After the rename the temporary path names the installed definition, so clearing it stops the
  // destructor from deleting that file.
  temp.path.clear();
  PauseAfterFileStep(context);
  return StepResult::Done;
}

}  // namespace

// When the network settings cannot be applied, nothing is requested and the function stops early.
// `selected` still counts the ticked entries so the summary shows what was left undone.
DownloadSummary DownloadSelectedUpdates(UpdateList& list, UpdateContext& context) {
  DownloadSummary summary;
  MainSettings& form = context.form;
  if (!ApplyNetworkSettings(form, context.fetcher, context.dialogs)) {
    summary.stopped = true;
    for (const UpdateEntry& entry : list) summary.selected += entry.selected ? 1 : 0;
    return summary;
  }
  // The form's time-out, rounded, plus 60 seconds: a form value of 30 gives 90 seconds for each
  // file.
  context.fetcher.SetTimeoutSeconds(RoundToWhole<std::int32_t>(ReadNumber(form.timeout)) +
                                    kDownloadExtraSeconds);
  form.status.clear();

  for (const UpdateEntry& entry : list) {
    if (!entry.selected) continue;
    // Every ticked entry is counted, offered or not. A ticked entry that is not offered keeps
    // installed below selected, so Complete() gives false.
    ++summary.selected;
    // Only what the check offered is ever requested or written.
    if (!IsOffered(entry)) continue;
    form.status = entry.file + u"ダウンロード";
    context.pump.PumpEvents();
    Download download = FetchDefinition(context, context.update_dir + entry.file);
    if (download.aborted) {
      summary.stopped = true;
      form.status.clear();
      return summary;
    }
    // An answer under 2 bytes or over kMaxPageBytes stops all downloads, not only this file. This
    // includes the empty bytes that an Ignore leaves.
    if (!IsUsableSiteAnswer(download.bytes)) {
      context.dialogs.ShowMessage(kAppName, DialogIcon::Error, kReceiveErrorMessage);
      summary.stopped = true;
      form.status.clear();
      return summary;
    }
    switch (Install(entry, download.bytes, context)) {
      case StepResult::Done:
        ++summary.installed;
        break;
      case StepResult::Skip:
        break;
      case StepResult::Abort:
        summary.stopped = true;
        form.status.clear();
        return summary;
    }
  }

  context.pump.PumpEvents();
  // With nothing selected, no completion message is shown.
  if (summary.selected > 0) {
    context.dialogs.ShowMessage(kAppName, DialogIcon::Information, u"処理が完了しました");
  }
  form.status.clear();
  return summary;
}

}  // namespace threadminder
