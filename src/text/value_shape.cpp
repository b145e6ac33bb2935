/*
 * Parses a comma-separated list of shape names and applies the shapes to a value in list order,
 * each one working on the previous one's output. Text turns HTML into plain text: it drops tags
 * and comments, decodes a fixed set of character references and writes CR LF for tags that end a
 * line. Csv doubles quotes, Html escapes & " < >, and Tsv turns tabs and line breaks into spaces.
 * Order matters: "text,html" escapes what the markup removal produced.
 */
#include "text/value_shape.h"

#include <array>
#include <cstdint>

#include "text/cp932.h"
#include "text/search.h"

namespace threadminder {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c; }

std::u16string Lower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = LowerAscii(c);
  return out;
}

struct NamedReference {
  std::u16string_view name;
  char16_t value;
};
// The references pages use; a name not listed stays as it is written.
constexpr std::array<NamedReference, 12> kNamed{{{u"amp", u'&'},
                                                 {u"lt", u'<'},
                                                 {u"gt", u'>'},
                                                 {u"quot", u'"'},
                                                 {u"apos", u'\''},
                                                 {u"nbsp", u' '},
                                                 {u"copy", u'\u00A9'},
                                                 {u"reg", u'\u00AE'},
                                                 {u"yen", u'\u00A5'},
                                                 {u"hellip", u'\u2026'},
                                                 {u"middot", u'\u00B7'},
                                                 {u"times", u'\u00D7'}}};

// The reference at text[i] == '&': its length (0 when there is none) and what it stands for.
std::size_t ReadReference(std::u16string_view text, std::size_t i, std::u16string& out) {
  constexpr std::size_t kLongest = 12;
  const std::size_t semicolon = text.find(u';', i + 1);
  // The semicolon may be at most 12 characters after the '&', so the body between them is at most
  // 11 characters, which still fits "&#x10FFFF;".
  if (semicolon == std::u16string_view::npos || semicolon - i > kLongest) return 0;
  const std::u16string_view body = text.substr(i + 1, semicolon - i - 1);
  if (body.size() >= 2 && body[0] == u'#') {
    const bool hex = body[1] == u'x' || body[1] == u'X';
    const std::u16string_view digits = body.substr(hex ? 2 : 1);
    // "&#x;" is rejected here. "&#;" never reaches this test: its body, "#", is too short for the
    // numeric branch and then matches no name.
    if (digits.empty()) return 0;
    char32_t cp = 0;
    for (char16_t c : digits) {
      if (hex ? !IsHexDigit(c) : !IsDigit(c)) return 0;
      const char32_t d = IsDigit(c) ? c - u'0' : LowerAscii(c) - u'a' + 10;
      cp = cp * (hex ? 16 : 10) + d;
      if (cp > 0x10FFFF) return 0;
    }
    // &#0; and references to surrogates are left as written.
    if (cp == 0 || (cp >= 0xD800 && cp < 0xE000)) return 0;
    AppendUtf16(out, cp);
    // The length counts both the '&' and the ';'. For "&amp;" at i, the semicolon is at i + 4, so
    // 5 characters are used.
    return semicolon - i + 1;
  }
  for (const NamedReference& named : kNamed) {
    // Names match case-sensitively, so "&AMP;" is left as written.
    if (body == named.name) {
      out.push_back(named.value);
      return semicolon - i + 1;
    }
  }
  return 0;
}

// Tags whose end (or the tag itself, for the empty ones) ends a line of text.
bool EndsLine(std::u16string_view name, bool closing) {
  static constexpr std::array<std::u16string_view, 18> kBlocks{
      u"p",  u"div", u"li", u"tr", u"h1", u"h2",         u"h3",  u"h4", u"h5",
      u"h6", u"dd",  u"dt", u"dl", u"ul", u"blockquote", u"pre", u"ol", u"table"};
  // br and hr end a line whether opening or closing; block tags do so only when closing. So
  // "<p>a</p>" gives "a" followed by CR LF.
  if (name == u"br" || name == u"hr") return true;
  if (!closing) return false;
  for (std::u16string_view block : kBlocks) {
    if (name == block) return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<ValueShape>> ParseValueShapes(std::u16string_view list) {
  std::vector<ValueShape> shapes;
  // A blank list means no shapes, not a parse failure.
  if (TrimSpaces(list).empty()) return shapes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(u',', start);
    // When no comma is left, comma - start is huge and substr takes the rest. Names are trimmed
    // and matched without regard to ASCII case. An empty entry, as in "text,,csv", or any unknown
    // name fails the whole list.
    const std::u16string name = Lower(TrimSpaces(list.substr(start, comma - start)));
    if (name == u"text") {
      shapes.push_back(ValueShape::Text);
    } else if (name == u"csv") {
      shapes.push_back(ValueShape::Csv);
    } else if (name == u"html") {
      shapes.push_back(ValueShape::Html);
    } else if (name == u"tsv") {
      shapes.push_back(ValueShape::Tsv);
    } else {
      return std::nullopt;
    }
    if (comma == std::u16string_view::npos) break;
    start = comma + 1;
  }
  return shapes;
}

std::u16string MarkupToText(std::u16string_view html) {
  std::u16string out;
  out.reserve(html.size());
  const std::size_t n = html.size();
  std::size_t i = 0;
  while (i < n) {
    const char16_t c = html[i];
    if (c == u'&') {
      if (const std::size_t used = ReadReference(html, i, out); used > 0) {
        i += used;
        continue;
      }
    } else if (c == u'<' && i + 1 < n) {
      if (html.substr(i, 4) == u"<!--") {
        const std::size_t end = html.find(u"-->", i + 4);
        // An unclosed comment drops the rest of the text.
        i = end == std::u16string_view::npos ? n : end + 3;
        continue;
      }
      const bool closing = html[i + 1] == u'/';
      const std::size_t name_at = i + (closing ? 2 : 1);
      // Only a letter, '!' or '?' after '<' or '</' makes a tag, so "a < b" is kept as text. A '<'
      // with no '>' after it is also kept as text.
      if (name_at < n &&
          (IsAsciiLetter(html[name_at]) || html[name_at] == u'!' || html[name_at] == u'?')) {
        const std::size_t close = html.find(u'>', name_at);
        if (close != std::u16string_view::npos) {
          std::size_t name_end = name_at;
          // The name is made of letters and digits, so "<h1>" reads h1 and "<br/>" reads br. Tags
          // starting with '!' or '?' have an empty name and never end a line.
          while (name_end < close && (IsAsciiLetter(html[name_end]) || IsDigit(html[name_end]))) {
            ++name_end;
          }
          if (EndsLine(Lower(html.substr(name_at, name_end - name_at)), closing)) out += u"\r\n";
          i = close + 1;
          continue;
        }
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

std::u16string EscapeHtmlText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::u16string ShapeValue(std::u16string_view value, std::span<const ValueShape> shapes) {
  std::u16string text(value);
  for (ValueShape shape : shapes) {
    switch (shape) {
      case ValueShape::Text:
        text = MarkupToText(text);
        break;
      case ValueShape::Csv:
        // Only the inner quotes are doubled, so a"b becomes a""b; no quotes are added around the
        // value.
        text = ReplaceAll(text, u"\"", u"\"\"");
        break;
      case ValueShape::Html:
        text = EscapeHtmlText(text);
        break;
      case ValueShape::Tsv: {
        std::u16string flat;
        flat.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
          const char16_t c = text[i];
          // Skipping the CR of a CR LF leaves the LF to become the single space, so "a\r\nb" gives
          // "a b".
          if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;  // CR LF: one
          flat.push_back(c == u'\t' || c == u'\r' || c == u'\n' ? u' ' : c);
        }
        text = std::move(flat);
        break;
      }
    }
  }
  // With no shapes, the value comes back unchanged.
  return text;
}

}  // namespace threadminder
