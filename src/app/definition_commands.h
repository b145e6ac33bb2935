#pragma once

#include <string>
#include <string_view>

namespace threadminder {

// Shown before a definition file opens in the text editor: the lists read [basic] only at start.
inline constexpr char16_t kEditDefinitionNotice[] =
    u"設定画面未作成のため、編集はテキストエディタで行ってください\r\n"
    u"[basic]情報を変更した場合は、アプリケーションを再起動してください";
inline constexpr char16_t kBoardNotSelected[] = u"掲示板が正しく指定されていません";

// The first message's address for the browser: url1 + the number of `from` as plain decimal
// (not zero-padded: "007" gives 7, no number gives 0) + url2.
std::u16string FirstMessageUrl(std::u16string_view url1, std::u16string_view from,
                               std::u16string_view url2);

// True for text beginning http:// or https:// in any letter case: the only addresses taken
// from definition or history files that are handed to the desktop's "Open" action.
bool IsWebAddress(std::u16string_view text);

}  // namespace threadminder
