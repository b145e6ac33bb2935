#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/definition_lists.h"
#include "core/dialogs.h"

namespace threadminder {

// What a dropped message address does to the main window's fields.
struct UrlDropResult {
  bool accepted = false;               // false: not an address (the user was told); nothing changes
  int board_index = -1;                // the board to select; -1 leaves the selection
  bool recognised = false;             // a board's recognition text occurs in the address
  std::optional<std::u16string> from;  // the board's first message number
  std::u16string url1, url2;
};

// The window's drop keeps the original rules. The command line also splits path-style message
// addresses (…/thread/77/25) of a board without `msgstr`, and splits an address no board
// recognises at its last "=" (else its last "/") so that a new board can still be tried.
enum class UrlRules { Drop, CommandLine };

// The part of dropped text that counts: up to its first line break (a text/uri-list drop carries
// one address per line).
std::u16string FirstLineOfDrop(std::u16string_view text);

// Index of the first board whose recognition text (`msgurl`, else `url`) occurs in `text`; -1.
int FindBoardForUrl(const std::vector<BoardListEntry>& boards, std::u16string_view text);

// Recognises the board of a dropped message address and splits it around the message number.
// `selected` is the board selected now; messages (switch notice, number not found, not an
// address) go through `dialogs`. Addresses beginning http:// or https:// in any letter case
// are accepted.
UrlDropResult AcceptDroppedUrl(std::u16string_view text, const std::vector<BoardListEntry>& boards,
                               int selected, Dialogs& dialogs, UrlRules rules = UrlRules::Drop);

// Where a path-style address splits around its message number: `cut` just after the "/" before
// the last number of the path, `rest` just after that number. nullopt when the path ends in no
// such number.
struct PathNumber {
  std::size_t cut = 0, rest = 0;
};
std::optional<PathNumber> FindPathNumber(std::u16string_view url);

}  // namespace threadminder
