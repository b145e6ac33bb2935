/*
 * Builds the download window's lines from the UpdateList and turns the user's ticks back into
 * `selected` flags. BuildDownloadLines keeps only offered entries and records each line's list
 * index in line_map. AcceptDownloadChoice uses that map to find the entry for each ticked line, so
 * the list must keep its order between the two calls.
 */
#include "update/download_choice.h"

#include "core/app_info.h"

namespace threadminder {

std::u16string DownloadLine(const UpdateEntry& entry) {
  // Newer entries also get the local file's date; New entries have no local file to date.
  std::u16string line = entry.state == UpdateState::New ? u"新規　" : u"更新　";
  line += entry.file + u"(" + entry.note + u")";
  if (entry.state == UpdateState::Newer) {
    line += u" 前回更新日:" + FormatDateTime(entry.localdate, u"yyyy/mm/dd");
  }
  return line;
}

DownloadLines BuildDownloadLines(const UpdateList& list) {
  DownloadLines result;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!IsOffered(list[i])) continue;
    result.lines.push_back(DownloadLine(list[i]));
    result.line_map.push_back(i);
  }
  // When there are lines, the first is highlighted; with no lines highlighted stays -1.
  if (!result.lines.empty()) result.highlighted = 0;
  return result;
}

DownloadLines OpenDownloadChoice(const UpdateList& list, Dialogs& dialogs) {
  DownloadLines result = BuildDownloadLines(list);
  if (result.lines.empty()) {
    dialogs.ShowMessage(kAppName, DialogIcon::Information,
                        u"更新対象のファイルは有りません\r\n全て最新バージョンです");
  }
  return result;
}

DownloadChoiceEnd AcceptDownloadChoice(UpdateList& list, const DownloadLines& lines,
                                       const std::vector<bool>& ticked, Dialogs& dialogs) {
  int count = 0;
  // Ticks beyond the map, and map entries beyond `ticked`, are skipped, and an index past the list
  // end is ignored, so only entries inside the list are flagged.
  for (std::size_t line = 0; line < lines.line_map.size() && line < ticked.size(); ++line) {
    if (!ticked[line]) continue;
    const std::size_t index = lines.line_map[line];
    if (index >= list.size()) continue;
    list[index].selected = true;
    ++count;
  }
  // One ticked line closes the window. With none, the user hears a beep and is asked whether to
  // cancel.
  if (count > 0) return DownloadChoiceEnd::Close;
  dialogs.Beep();
  if (dialogs.AskYesNo(kAppName,
                       u"何も選択されていません。ダウンロード処理をキャンセルしますか？")) {
    return DownloadChoiceEnd::Close;
  }
  dialogs.ShowMessage(kAppName, DialogIcon::Information,
                      u"一覧より、ダウンロードしたい設定ファイルを選択（クリック）して\r\n"
                      u"左側のチェックボックスにチェックがついたのを確認してから\r\n"
                      u"ダウンロードボタンを押してください。");
  return DownloadChoiceEnd::KeepOpen;
}

}  // namespace threadminder
