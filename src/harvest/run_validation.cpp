/*
 * Checks a run request in a fixed order and corrects the form where a default or a completion will
 * do. ValidateRunRequest chains CheckFields, CompleteOutputName and CheckMessageParameter with &&,
 * so the first refusal or No stops the chain, while corrections already made stay in the form.
 * Refuse always gives false, so a check can return its message call directly. Ask beeps before a
 * Yes/No question. CheckBoardFileExists is called on its own with the home folder.
 */
#include "harvest/run_validation.h"

#include <cmath>
#include <string>

#include "core/app_info.h"
#include "text/file_name.h"
#include "text/number.h"
#include "text/path_text.h"
#include "text/search.h"

#include <filesystem>

namespace threadminder {
namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

bool Refuse(Dialogs& dialogs, std::u16string_view text) {
  dialogs.ShowMessage(kAppName, DialogIcon::Error, text);
  return false;
}

bool Ask(Dialogs& dialogs, std::u16string_view text) {
  dialogs.Beep();
  return dialogs.AskYesNo(kAppName, text);
}

// A message number the run can count with: numeric and within kMaxMessageNumber either way.
bool IsMessageNumber(std::u16string_view text) {
  // fabs refuses large negative numbers too: 1e10 and -1e10 both fail, 999999999 passes.
  return IsNumeric(text) && std::fabs(ReadNumber(text)) <= kMaxMessageNumber;
}

bool EndsWith(std::u16string_view text, std::u16string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The range checks on the numbers of the form (checks 1 to 9).
bool CheckFields(MainSettings& form, Dialogs& dialogs) {
  if (TrimSpaces(form.url1).empty()) return Refuse(dialogs, u"取得URL（左）が未入力です");
  if (!IsMessageNumber(form.from)) {
    return Refuse(dialogs, u"取得メッセージ番号（左）に数値を入れてください");
  }
  // With maxmsg set the right field is not checked: it is overwritten with the left number.
  if (form.maxmsg) {
    form.to = FormatNumber(ReadNumber(form.from));
  } else {
    if (!IsMessageNumber(form.to)) {
      return Refuse(dialogs, u"取得メッセージ番号（右）に数値を入れてください");
    }
    // Equal numbers pass: a range of one message.
    if (ReadNumber(form.to) < ReadNumber(form.from)) {
      return Refuse(dialogs, u"取得メッセージ番号は左より右を大きく設定してください");
    }
  }
  if (form.outfile.empty()) return Refuse(dialogs, u"出力ファイル名を指定してください");
  std::u16string offending;
  if (!CheckFileName(form.outfile, &offending)) {
    return Refuse(dialogs, std::u16string(u"出力ファイル名が不正です") + std::u16string(kCrLf) +
                               offending + u"が含まれています");
  }
  double devide_count = ReadNumber(form.devidecnt);
  // Out of range refuses only a splitting run; otherwise devidecnt is reset to 1000 and the checks
  // go on.
  if (devide_count < 1 || devide_count > kMaxSplitCount) {
    if (form.devide) {
      return Refuse(dialogs, u"分割メッセージ件数は1～999999の範囲で指定してください");
    }
    form.devidecnt = u"1000";
  }
  if (form.timeout.empty()) return Refuse(dialogs, u"タイムアウト値を設定してください");
  double timeout = ReadNumber(form.timeout);
  // Written as !(timeout > 0) so that a NaN, for which every comparison is false, is refused as
  // well; 0 and 301 fail, 0.5 passes.
  if (!(timeout > 0) || timeout > kMaxTimeoutSeconds) {
    return Refuse(dialogs, u"正しいタイムアウト値（1～300）を設定してください");
  }
  double retry = ReadNumber(form.retry);
  if (retry < 0 || retry > kMaxRetries) {
    return Refuse(dialogs, u"正しいリトライ回数（0～1000）を設定してください");
  }
  return true;
}

// Checks 10 and 11: an absolute path, completed to a file name.
bool CompleteOutputName(MainSettings& form, const DateTime& now, Dialogs& dialogs) {
  if (form.outfile.empty() || form.outfile.front() != kPathSeparator) {
    return Refuse(dialogs, u"出力ファイル名をフルパスで指定してください");
  }
  // A name ending in the separator is only a folder. After a Yes the title becomes the file name.
  // If the title is already chosen, a stamped provisional name such as yyyymmdd-hhnnss.txt (mark
  // txt) is added.
  if (form.outfile.back() == kPathSeparator) {
    if (!form.topictofilename) {
      if (!Ask(dialogs, std::u16string(u"出力ファイル名が未指定です") + std::u16string(kCrLf) +
                            u"タイトルをファイル名にしますか？")) {
        return Refuse(dialogs, u"出力ファイル名を指定してください");
      }
      form.topictofilename = true;
    } else {
      form.outfile += FormatDateTime(now, u"yyyymmdd-hhnnss") + u"." + form.output.mark;
    }
    return true;
  }
  std::size_t last_separator = form.outfile.rfind(kPathSeparator);
  // The dot is searched for only after the last separator, so /a.b/out gets .mark added while
  // /a/out.txt keeps its name.
  if (form.outfile.find(u'.', last_separator) == std::u16string::npos) {
    form.outfile += u"." + form.output.mark;
  }
  return true;
}

// Check 12: the topic URL should end right where the message number goes.
bool CheckMessageParameter(const MainSettings& form, Dialogs& dialogs) {
  std::u16string msgstr(TrimSpaces(form.board.msgstr));
  if (msgstr.empty()) return true;
  // The message number is appended right after "msgstr=", so url1 should end there; a URL ending
  // in "?no=" passes for msgstr "no".
  if (EndsWith(TrimSpaces(form.url1), msgstr + u"=")) return true;
  std::u16string crlf(kCrLf);
  return Ask(dialogs, u"取得URL（左）が '" + msgstr + u"=' で終わっていません" + crlf +
                          u"取得URL（左）にメッセージ番号が含まれてしまっていませんか？" + crlf +
                          u"メッセージ番号は取得メッセージ番号の欄で指定してください" + crlf +
                          crlf + u"このままの設定で取得処理を実行しますか？" + crlf +
                          u"URLの設定に間違いがない時は「はい(yes)」、"
                          u"戻ってURLを修正する時は「いいえ(no)」を選択してください");
}

}  // namespace

bool ValidateRunRequest(MainSettings& form, const DateTime& now, Dialogs& dialogs) {
  return CheckFields(form, dialogs) && CompleteOutputName(form, now, dialogs) &&
         CheckMessageParameter(form, dialogs);
}

bool CheckBoardFileExists(const MainSettings& form, std::u16string_view app_dir, Dialogs& dialogs) {
  std::u16string path = std::u16string(app_dir) + form.board.file;
  std::error_code error;
  // A board without a file name is refused without a file system test; an error from the test
  // counts as a missing file.
  if (!form.board.file.empty() && std::filesystem::is_regular_file(ToPath(path), error)) {
    return true;
  }
  std::u16string crlf(kCrLf);
  return Refuse(dialogs, u"掲示板設定ファイルが存在しません" + crlf + u"ファイル名：" + path +
                             crlf +
                             u"ファイルがあるのにエラーになる場合はアプリケーションを"
                             u"再起動してください。");
}

}  // namespace threadminder
