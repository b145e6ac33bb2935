/*
 * Applies a message URL given on the command line to the loaded settings through the window's drop
 * recognition, using the command line's rules. It chooses the board and fills url1, url2 and the
 * first message.
 */
#include "cli/message_url.h"

#include "core/app_info.h"
#include "text/cp932.h"
#include "view/url_drop.h"

namespace threadminder {

bool ApplyMessageUrl(const std::string& url, bool board_given, LoadedSettings& loaded,
                     Dialogs& dialogs) {
  MainSettings& form = loaded.settings;
  // A board named on the command line is the only candidate: the URL is split by its rules.
  const std::vector<BoardListEntry> chosen = {form.board};
  const std::vector<BoardListEntry>& boards = board_given ? chosen : loaded.boards.entries;
  // With a board given, index 0 points at the single entry of `chosen`.
  const int selected = board_given ? 0 : loaded.boards.selected;
  const UrlDropResult result =
      AcceptDroppedUrl(FromUtf8(url), boards, selected, dialogs, UrlRules::CommandLine);
  if (!result.accepted) return false;

  // The selection moves only when the full list was searched; with --board the index refers to the
  // one-entry list. A negative index leaves the selection as it was.
  if (!board_given && result.board_index >= 0) {
    loaded.boards.selected = result.board_index;
    form.board = loaded.boards.entries[static_cast<std::size_t>(result.board_index)];
  }
  if (!result.recognised) {
    const std::u16string name = form.board.file.empty()
                                    ? u"none (no *.bbs in the home folder)"
                                    : u"'" + form.board.name + u"' (" + form.board.file + u")";
    dialogs.ShowMessage(kAppName, DialogIcon::Warning,
                        u"no board definition recognises the URL; the run uses board " + name +
                            u": url1 '" + result.url1 + u"', url2 '" + result.url2 + u"'");
  }
  form.url1 = result.url1;
  form.url2 = result.url2;
  // A message number found in the URL wins, else the board's first message number, else "1": a
  // board whose first_msgno is empty starts at 1.
  const std::u16string first = result.from.value_or(form.board.first_msgno);
  form.from = first.empty() ? u"1" : first;
  return true;
}

}  // namespace threadminder
