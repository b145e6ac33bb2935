#include "view/url_drop.h"

#include "app/definition_commands.h"
#include "core/app_info.h"

namespace threadminder {
namespace {

constexpr char16_t kNotAnAddress[] = u"ドラッグされたデータはURLではありません";
constexpr char16_t kSwitchOpen[] = u"掲示板を";
constexpr char16_t kSwitchClose[] = u"に切り替えます";
constexpr char16_t kNumberMissing[] =
    u"掲示板は認識できましたが、発言番号の取得に失敗しました。\r\n掲示板名：";
constexpr char16_t kNumberMissingName[] = u"\r\nメッセージ番号の名前：";
constexpr char16_t kNumberMissingHint[] =
    u"\r\n個別のメッセージを開いてからURLをドラッグ＆ドロップしてください。";

}  // namespace

std::u16string FirstLineOfDrop(std::u16string_view text) {
  return std::u16string(text.substr(0, text.find_first_of(u"\r\n")));
}

int FindBoardForUrl(const std::vector<BoardListEntry>& boards, std::u16string_view text) {
  for (std::size_t i = 0; i < boards.size(); ++i) {
    const BoardListEntry& board = boards[i];
    const std::u16string& mark = board.msgurl.empty() ? board.url : board.msgurl;
    // An empty mark occurs in every text: the placeholder entry takes any address.
    if (text.find(mark) != std::u16string_view::npos) return static_cast<int>(i);
  }
  return -1;
}

UrlDropResult AcceptDroppedUrl(std::u16string_view text, const std::vector<BoardListEntry>& boards,
                               int selected, Dialogs& dialogs) {
  UrlDropResult result;
  const std::u16string url = FirstLineOfDrop(text);
  if (!IsWebAddress(url)) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error, kNotAnAddress);
    return result;
  }
  result.accepted = true;

  const int found = FindBoardForUrl(boards, url);
  if (found < 0) {
    result.url1 = url;
    return result;
  }
  const BoardListEntry& board = boards[static_cast<std::size_t>(found)];
  if (found != selected) {
    // Told before the selection moves, so the window shows the old board behind the box.
    dialogs.ShowMessage(kAppName, DialogIcon::Information, kSwitchOpen + board.name + kSwitchClose);
    result.board_index = found;
  }
  result.from = board.first_msgno;

  std::size_t at = url.find(u"&" + board.msgstr + u"=");
  if (at == std::u16string::npos) at = url.find(u"?" + board.msgstr + u"=");
  if (at == std::u16string::npos) {
    result.url1 = url;
    dialogs.ShowMessage(
        kAppName, DialogIcon::Information,
        kNumberMissing + board.name + kNumberMissingName + board.msgstr + kNumberMissingHint);
    return result;
  }

  // Keep everything up to the "=", drop the dropped page's own number, keep what follows it.
  const std::size_t number = at + board.msgstr.size() + 2;
  result.url1 = url.substr(0, number);
  const std::size_t rest = url.find_first_of(u"?&", number);
  if (rest != std::u16string::npos) result.url2 = url.substr(rest);
  return result;
}

}  // namespace threadminder
