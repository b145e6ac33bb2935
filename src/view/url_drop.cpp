#include "view/url_drop.h"

#include <algorithm>

#include "app/definition_commands.h"
#include "core/app_info.h"
#include "text/search.h"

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

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::size_t DigitsEnd(std::u16string_view text, std::size_t from) {
  while (from < text.size() && IsDigit(text[from])) ++from;
  return from;
}

// Where the path begins: after "scheme://host".
std::size_t PathStart(std::u16string_view url) {
  const std::size_t scheme = url.find(u"://");
  const std::size_t host = scheme == std::u16string_view::npos ? 0 : scheme + 3;
  return std::min(url.find(u'/', host), url.size());
}

void SplitAt(UrlDropResult& result, std::u16string_view url, std::size_t cut, std::size_t rest) {
  result.url1 = url.substr(0, cut);
  result.url2 = url.substr(rest);
}

// No board knows the address: up to its last "=" (a query parameter), else up to its last "/".
void GuessSplit(UrlDropResult& result, std::u16string_view url) {
  std::size_t cut = url.rfind(u'=');
  if (cut != std::u16string_view::npos) {
    ++cut;
  } else if (std::optional<PathNumber> number = FindPathNumber(url)) {
    return SplitAt(result, url, number->cut, number->rest);
  } else {
    const std::size_t slash = url.rfind(u'/');
    cut = slash == std::u16string_view::npos || slash < PathStart(url) ? url.size() : slash + 1;
  }
  // What follows the number stays; with no number there, nothing does.
  const std::size_t rest = DigitsEnd(url, cut);
  SplitAt(result, url, cut, rest == cut ? url.size() : rest);
}

}  // namespace

std::optional<PathNumber> FindPathNumber(std::u16string_view url) {
  const std::size_t start = PathStart(url);
  const std::size_t end = std::min(url.find_first_of(u"?#", start), url.size());
  for (std::size_t at = end; at > start; --at) {
    const std::size_t slash = at - 1;
    if (url[slash] == u'/' && slash + 1 < end && IsDigit(url[slash + 1])) {
      return PathNumber{slash + 1, DigitsEnd(url, slash + 1)};
    }
  }
  return std::nullopt;
}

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
                               int selected, Dialogs& dialogs, UrlRules rules) {
  UrlDropResult result;
  const std::u16string url = FirstLineOfDrop(text);
  if (!IsWebAddress(url)) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error, kNotAnAddress);
    return result;
  }
  result.accepted = true;

  const int found = FindBoardForUrl(boards, url);
  if (found < 0) {
    if (rules == UrlRules::CommandLine) {
      GuessSplit(result, url);
    } else {
      result.url1 = url;
    }
    return result;
  }
  result.recognised = true;
  const BoardListEntry& board = boards[static_cast<std::size_t>(found)];
  if (found != selected) {
    // Told before the selection moves, so the window shows the old board behind the box.
    dialogs.ShowMessage(kAppName, DialogIcon::Information, kSwitchOpen + board.name + kSwitchClose);
    result.board_index = found;
  }
  result.from = board.first_msgno;

  // A board without a message-number parameter numbers its pages in the path.
  if (rules == UrlRules::CommandLine && TrimSpaces(board.msgstr).empty()) {
    if (std::optional<PathNumber> number = FindPathNumber(url)) {
      SplitAt(result, url, number->cut, number->rest);
      return result;
    }
  }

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
