/*
 * Chooses the charset of a board page and decodes the page with it. ParsePageCharset reads the
 * configured name. For Auto, ResolvePageCharset tries the Content-Type header, then a meta tag in
 * the first kMetaWindow bytes, then a UTF-8 validity check, and falls back to Shift_JIS.
 * DecodePageAs sends the Japanese charsets through DecodePage and decodes UTF-8 itself.
 */
#include "text/page_charset.h"

#include <cstddef>

#include "text/cp932.h"
#include "text/japanese_convert.h"
#include "text/search.h"
#include "text/sjis_sink.h"

namespace threadminder {
namespace {

// Pages name their charset near the top; a meta further down does not count.
constexpr std::size_t kMetaWindow = 4096;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
         c == ':';
}

// These are the names and aliases accepted from headers and meta tags; the caller lower-cases the
// name first. Auto is never returned.
std::optional<PageCharset> ByName(std::string_view lower) {
  if (lower == "utf-8" || lower == "utf8") return PageCharset::Utf8;
  if (lower == "shift_jis" || lower == "shift-jis" || lower == "sjis" || lower == "x-sjis" ||
      lower == "windows-31j" || lower == "cp932" || lower == "ms_kanji") {
    return PageCharset::ShiftJis;
  }
  if (lower == "euc-jp" || lower == "x-euc-jp" || lower == "eucjp") return PageCharset::EucJp;
  if (lower == "iso-2022-jp" || lower == "jis") return PageCharset::Iso2022Jp;
  return std::nullopt;
}

// The name after "charset" + optional spaces + "=" + optional quote at `at` in lower-cased text.
std::optional<PageCharset> NameAfter(const std::string& lower, std::size_t at) {
  // The caller passes the index of a found "charset", so `at + 7` is just past it; a missing '='
  // gives nullopt.
  std::size_t i = at + 7;  // "charset"
  while (i < lower.size() && lower[i] == ' ') ++i;
  if (i >= lower.size() || lower[i] != '=') return std::nullopt;
  ++i;
  while (i < lower.size() && (lower[i] == ' ' || lower[i] == '"' || lower[i] == '\'')) ++i;
  // The name ends at the first character that cannot be part of one, such as a closing quote, ';'
  // or a space.
  std::size_t end = i;
  while (end < lower.size() && IsNameChar(lower[end])) ++end;
  return ByName(std::string_view(lower).substr(i, end - i));
}

}  // namespace

std::optional<PageCharset> ParsePageCharset(std::u16string_view text) {
  const std::u16string_view trimmed = TrimSpaces(text);
  std::string lower;
  for (char16_t c : trimmed) {
    // Any non-ASCII character rejects the text. Unlike ByName, only the five exact names are
    // accepted, so "utf8" gives nullopt here.
    if (c >= 0x80) return std::nullopt;
    lower.push_back(Lower(static_cast<char>(c)));
  }
  if (lower == "auto") return PageCharset::Auto;
  if (lower == "euc-jp") return PageCharset::EucJp;
  if (lower == "shift_jis") return PageCharset::ShiftJis;
  if (lower == "iso-2022-jp") return PageCharset::Iso2022Jp;
  if (lower == "utf-8") return PageCharset::Utf8;
  return std::nullopt;
}

std::optional<PageCharset> CharsetFromContentType(std::string_view content_type) {
  const std::string lower = LowerAscii(content_type);
  // Only the first "charset" in the header is tried.
  const std::size_t at = lower.find("charset");
  if (at == std::string::npos) return std::nullopt;
  return NameAfter(lower, at);
}

std::optional<PageCharset> CharsetFromMeta(std::string_view page) {
  const std::string lower = LowerAscii(page.substr(0, kMetaWindow));
  std::size_t meta = lower.find("<meta");
  while (meta != std::string::npos) {
    const std::size_t close = lower.find('>', meta);
    const std::size_t end = close == std::string::npos ? lower.size() : close;
    const std::size_t at = lower.find("charset", meta);
    // A "charset" counts only when it lies before this tag's '>'; an unknown name lets the search
    // go on to the next meta.
    if (at != std::string::npos && at < end) {
      if (auto found = NameAfter(lower, at)) return found;
    }
    // With no '>' left, `end` is the size, and the search ends.
    meta = lower.find("<meta", end);
  }
  return std::nullopt;
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      if (b == 0xE0) low = 0xA0;   // no overlong forms
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      // C0, C1, F5..FF and a stray continuation byte start no sequence.
      return false;
    }
    // The sequence must end before the bytes do. The second byte is checked against the narrowed
    // range, and later ones only as continuation bytes. Example: E0 80 80 is rejected because 80
    // is below A0.
    if (i + static_cast<std::size_t>(extra) >= n) return false;
    if (p[i + 1] < low || p[i + 1] > high) return false;
    for (int k = 2; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

PageCharset ResolvePageCharset(std::string_view page, std::string_view content_type) {
  if (auto named = CharsetFromContentType(content_type)) return *named;
  if (auto meta = CharsetFromMeta(page)) return *meta;
  // Empty bytes count as valid UTF-8.
  return IsValidUtf8(page) ? PageCharset::Utf8 : PageCharset::ShiftJis;
}

std::u16string DecodePageAs(std::string_view page, PageCharset charset,
                            std::string_view content_type) {
  if (charset == PageCharset::Auto) charset = ResolvePageCharset(page, content_type);
  switch (charset) {
    case PageCharset::EucJp:
      return DecodePage(page, 0);
    case PageCharset::ShiftJis:
      return DecodePage(page, 1);
    case PageCharset::Iso2022Jp:
      return DecodePage(page, 2);
    case PageCharset::Utf8:
    // Auto cannot remain after resolving, so it shares the UTF-8 path.
    case PageCharset::Auto:
      break;
  }
  // A byte-order mark is not part of the page.
  if (page.substr(0, 3) == "\xEF\xBB\xBF") page.remove_prefix(3);
  // A byte that is not UTF-8 is an unknown character, as in the other charsets.
  return FromUtf8(page, kUndecodable);
}

}  // namespace threadminder
