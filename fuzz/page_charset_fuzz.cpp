// Page bytes in every charset a board may name, and the charset guess of `auto`: no crash, at
// most one character per byte, and well-formed UTF-8 comes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/cp932.h"
#include "text/page_charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace threadminder;
  if (size == 0) return 0;
  // The first byte picks a Content-Type header; the rest is the page.
  static constexpr std::string_view kHeaders[] = {"",
                                                  "text/html",
                                                  "text/html; charset=UTF-8",
                                                  "text/html; charset=Shift_JIS",
                                                  "text/html; charset=EUC-JP",
                                                  "text/html; charset=\"iso-2022-jp\""};
  const std::string_view header = kHeaders[data[0] % std::size(kHeaders)];
  const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
  for (PageCharset charset : {PageCharset::EucJp, PageCharset::ShiftJis, PageCharset::Iso2022Jp,
                              PageCharset::Utf8, PageCharset::Auto}) {
    const std::u16string text = DecodePageAs(page, charset, header);
    if (text.size() > page.size()) std::abort();
  }
  if (ResolvePageCharset(page, header) == PageCharset::Auto) std::abort();
  if (IsValidUtf8(page) && !page.starts_with("\xEF\xBB\xBF") &&
      ToUtf8(DecodePageAs(page, PageCharset::Utf8, "")) != page) {
    std::abort();
  }
  return 0;
}
