#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace threadminder {

// The charset a board's pages come in, from the board definition's [basic] charset.
enum class PageCharset { EucJp, ShiftJis, Iso2022Jp, Utf8, Auto };

// "euc-jp", "shift_jis", "iso-2022-jp", "utf-8" or "auto", ASCII case ignored and spaces trimmed;
// nullopt for anything else.
std::optional<PageCharset> ParsePageCharset(std::u16string_view text);

// The charset a Content-Type header value names ("text/html; charset=UTF-8"); nullopt when it
// names none or one we do not read.
std::optional<PageCharset> CharsetFromContentType(std::string_view content_type);
// The charset of the page's own <meta charset=...> or http-equiv Content-Type, looked for in
// its first few kilobytes.
std::optional<PageCharset> CharsetFromMeta(std::string_view page);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// For `auto`: the Content-Type, else the page's meta, else UTF-8 when the bytes are valid
// UTF-8, else Shift_JIS. Never gives Auto.
PageCharset ResolvePageCharset(std::string_view page, std::string_view content_type);

// The page text; UTF-8 keeps every character, the Japanese charsets go the usual way.
std::u16string DecodePageAs(std::string_view page, PageCharset charset,
                            std::string_view content_type);

}  // namespace threadminder
