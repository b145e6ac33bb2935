/*
 * Builds a board's first-message address and decides which text may be opened as a web address.
 */
#include "app/definition_commands.h"

#include "text/number.h"
#include "text/search.h"

namespace threadminder {

std::u16string FirstMessageUrl(std::u16string_view url1, std::u16string_view from,
                               std::u16string_view url2) {
  std::u16string url(url1);
  url += FormatNumber(ReadNumber(from));
  url += url2;
  return url;
}

bool IsWebAddress(std::u16string_view text) {
  const std::u16string head = ToUpperAscii(text.substr(0, 8));
  return head.starts_with(u"HTTP://") || head.starts_with(u"HTTPS://");
}

}  // namespace threadminder
