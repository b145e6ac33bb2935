// The text rules applied to page content: links removed, markup stripped for a preview, a topic
// title made into a file name, and typed output paths checked. The first byte chooses how the
// rest is read: even, Shift_JIS (as pages give text); odd, raw UTF-16 units (anything at all).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text/cp932.h"
#include "text/date_time.h"
#include "text/file_name.h"
#include "text/search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace threadminder;
  if (size == 0) return 0;
  const std::string_view rest = fuzz::Bytes(data + 1, size - 1);
  const std::u16string text = (data[0] & 1) == 0 ? DecodeSjis(rest) : fuzz::Units(rest);

  const std::u16string unlinked = RemoveLinks(text);
  TM_FUZZ_CHECK(unlinked.size() <= text.size());
  if (text.find(u'<') == std::u16string::npos) TM_FUZZ_CHECK(unlinked == text);
  (void)StripMarkup(text);

  // A file name made from any title stays a plain name in its folder.
  const std::u16string name = MakeFileName(text, DateTime{2024, 12, 23, 5, 36, 7});
  TM_FUZZ_CHECK(!name.empty() && name != u"." && name != u"..");
  TM_FUZZ_CHECK(name.find_first_of(u"/\\") == std::u16string::npos);
  for (char16_t c : name) TM_FUZZ_CHECK(c >= 0x20 && c != 0x7F);
  TM_FUZZ_CHECK(ToUtf8(name).size() <= kFileNameMaxBytes - kFileNameReserveBytes);
  bool holdable = true;
  for (char16_t c : text) holdable = holdable && SjisCanHold(c);
  // ...and passes the check typed paths get, when code page 932 holds the title.
  std::u16string offending;
  if (holdable) TM_FUZZ_CHECK(CheckFileName(u"/home/user/" + name, &offending));

  const bool accepted = CheckFileName(text, &offending);
  TM_FUZZ_CHECK(accepted == offending.empty());
  return 0;
}
