#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "update/update_list.h"

namespace threadminder {

// Texts of Form_download, the window in which the offered files are ticked.
inline constexpr char16_t kDownloadWindowCaption[] = u"設定ファイルダウンロード";
inline constexpr char16_t kDownloadListTip[] = u"更新する設定ファイルをチェックしてください";
inline constexpr char16_t kDownloadButtonCaption[] = u"ダウンロード(&D)";
inline constexpr char16_t kDownloadButtonTip[] = u"設定ファイルをダウンロードします";
inline constexpr char16_t kBackButtonCaption[] = u"戻る(&B)";
inline constexpr char16_t kBackButtonTip[] = u"処理をキャンセルします";

// What Form_download shows: one line per offered entry and, per line, the entry's position in
// the UpdateList (the line map).
struct DownloadLines {
  std::vector<std::u16string> lines;
  std::vector<std::size_t> line_map;
  int highlighted = -1;  // the first line, highlighted without being ticked; -1 with no lines
};

// "新規　" + file + "(" + note + ")" for a new file; "更新　" + file + "(" + note + ")" +
// " 前回更新日:" + the local file's date (yyyy/mm/dd) for a newer one.
std::u16string DownloadLine(const UpdateEntry& entry);
DownloadLines BuildDownloadLines(const UpdateList& list);

// The window's opening: its lines, or, when nothing is offered, the message that everything is
// up to date (the window then closes at once, nothing selected).
DownloadLines OpenDownloadChoice(const UpdateList& list, Dialogs& dialogs);

enum class DownloadChoiceEnd { Close, KeepOpen };

// Command_Download: marks the ticked lines' entries selected (never clears a flag) and closes.
// With nothing ticked asks whether to cancel: Yes closes with nothing selected, No explains how
// to tick and keeps the window open. `ticked` holds one flag per line.
DownloadChoiceEnd AcceptDownloadChoice(UpdateList& list, const DownloadLines& lines,
                                       const std::vector<bool>& ticked, Dialogs& dialogs);

}  // namespace threadminder
