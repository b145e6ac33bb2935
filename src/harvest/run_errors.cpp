/*
 * Turns a failed file or network step of a run into the user's choice of Abort, Retry or Ignore. A
 * missing path goes through OfferToCreateFolder, which may create one folder level and then ask
 * for a retry. Every other failure shows its own text in the Abort/Retry/Ignore dialog.
 */
#include "harvest/run_errors.h"

#include <filesystem>
#include <string>

#include "core/app_info.h"
#include "text/file_name.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

// Uses the error_code overload, so a path that cannot be checked counts as missing rather than
// throwing.
bool Exists(std::u16string_view path) {
  std::error_code error;
  return std::filesystem::exists(ToPath(path), error);
}

ErrorChoice WrongOutputName(Dialogs& dialogs) {
  dialogs.ShowMessage(kAppName, DialogIcon::Error,
                      u"出力ファイル名の設定に誤りがあります\r\n正しい値を設定してください");
  return ErrorChoice::Abort;
}

}  // namespace

ErrorChoice AskOnRunError(Dialogs& dialogs, std::u16string_view text) {
  dialogs.Beep();
  switch (dialogs.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, text)) {
    case AbortRetryIgnore::Retry:
      return ErrorChoice::Retry;
    case AbortRetryIgnore::Ignore:
      return ErrorChoice::Ignore;
    case AbortRetryIgnore::Abort:
      break;
  }
  return ErrorChoice::Abort;
}

ErrorChoice OfferToCreateFolder(Dialogs& dialogs, std::u16string_view current_file) {
  // The root "/" stands where a drive part would; a path needs more than that.
  std::u16string path(current_file);
  if (path.size() <= 1) return WrongOutputName(dialogs);
  // A trailing separator is dropped first, so "/a/b/" is treated like "/a/b".
  if (path.back() == kPathSeparator) path.pop_back();
  std::size_t last = path.rfind(kPathSeparator);
  if (last == std::u16string::npos || last == 0) return WrongOutputName(dialogs);

  std::u16string folder = path.substr(0, last);
  if (Exists(folder)) return WrongOutputName(dialogs);
  std::size_t parent_end = folder.rfind(kPathSeparator);
  std::u16string parent =
      parent_end == std::u16string::npos ? std::u16string() : folder.substr(0, parent_end + 1);

  // A parent_end of 0 means the folder sits right under the root, which needs no check. Retry
  // comes only when create_directory made the folder and reported no error; any other outcome
  // gives Abort.
  if (parent_end == 0 || Exists(parent)) {
    dialogs.Beep();
    if (dialogs.AskYesNo(kAppName, u"出力先のフォルダが存在しません（" + folder + u"）\r\n" +
                                       u"新規にフォルダを作成しますか？")) {
      std::error_code error;
      if (std::filesystem::create_directory(ToPath(folder), error) && !error) {
        return ErrorChoice::Retry;
      }
    }
    return WrongOutputName(dialogs);
  }
  std::u16string parent_shown = parent;
  if (!parent_shown.empty() && parent_shown.back() == kPathSeparator) parent_shown.pop_back();
  dialogs.Beep();
  dialogs.ShowMessage(kAppName, DialogIcon::Error,
                      u"出力先のフォルダが存在しません（" + folder + u"）\r\n" +
                          u"この上のフォルダ（" + parent_shown + u"）も存在しないので\r\n" +
                          u"新規フォルダが作成出来ません");
  return WrongOutputName(dialogs);
}

ErrorChoice HandleRunCondition(Dialogs& dialogs, const RunCondition& condition,
                               std::u16string_view current_file) {
  switch (condition.kind) {
    case RunCondition::Kind::Ok:
      return ErrorChoice::Ignore;
    case RunCondition::Kind::PathNotFound:
      return OfferToCreateFolder(dialogs, current_file);
    case RunCondition::Kind::Failed:
      break;
  }
  return AskOnRunError(dialogs, condition.text);
}

}  // namespace threadminder
