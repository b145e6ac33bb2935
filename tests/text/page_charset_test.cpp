/*
 * Checks how a page's charset is chosen and applied. ParsePageCharset reads a setting name, and
 * CharsetFromContentType and CharsetFromMeta read the HTTP header and the top of the page.
 * ResolvePageCharset ranks these sources when the setting is Auto, and DecodePageAs turns the
 * bytes into UTF-16 text for the chosen charset.
 */
#include "text/page_charset.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/cp932.h"
#include "text/japanese_convert.h"

namespace threadminder {
namespace {

// 絵文字 😀 (U+1F600) and 髙 (U+9AD9, a kanji Shift_JIS holds only in the IBM extension).
const std::string kUtf8Body = "\xE7\xB5\xB5\xE6\x96\x87\xE5\xAD\x97 \xF0\x9F\x98\x80";
// kUtf8Body as UTF-16 text; the emoji takes a surrogate pair here.
const std::u16string kUtf8Text = u"絵文字 \U0001F600";

TEST(PageCharsetTest, KeyValuesAreTheFiveNames) {
  struct Case {
    std::u16string text;
    std::optional<PageCharset> expected;
  };
  // Names match without regard to case and with outer spaces trimmed, but a name must be exactly
  // one of the five: "utf8" and full-width letters give nullopt.
  const Case cases[] = {
      {u"euc-jp", PageCharset::EucJp},
      {u"Shift_JIS", PageCharset::ShiftJis},
      {u"ISO-2022-JP", PageCharset::Iso2022Jp},
      {u" utf-8 ", PageCharset::Utf8},
      {u"AUTO", PageCharset::Auto},
      {u"utf8", std::nullopt},
      {u"latin1", std::nullopt},
      {u"ｕｔｆ-8", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePageCharset(c.text), c.expected) << ToUtf8(c.text);
  }
}

TEST(PageCharsetTest, ContentTypeAndMetaNameTheCharset) {
  struct Case {
    const char* header;
    std::optional<PageCharset> expected;
  };
  // The parameter name ignores case and allows spaces around '=' and quotes around the value.
  // x-sjis counts as Shift_JIS, and an unknown charset gives nullopt rather than a default.
  const Case headers[] = {
      {"text/html; charset=UTF-8", PageCharset::Utf8},
      {"text/html;charset=\"shift_jis\"", PageCharset::ShiftJis},
      {"text/html; Charset = EUC-JP", PageCharset::EucJp},
      {"text/html; charset=x-sjis", PageCharset::ShiftJis},
      {"text/html; charset=iso-2022-jp", PageCharset::Iso2022Jp},
      {"text/html", std::nullopt},
      {"", std::nullopt},
      {"text/html; charset=koi8-r", std::nullopt},
  };
  for (const Case& c : headers) EXPECT_EQ(CharsetFromContentType(c.header), c.expected) << c.header;

  // Both the meta charset attribute and the http-equiv content form count. Text that merely
  // contains "charset=" outside a meta tag does not.
  const Case metas[] = {
      {"<html><head><meta charset=\"utf-8\"><title>t</title>", PageCharset::Utf8},
      {"<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">",
       PageCharset::ShiftJis},
      {"<meta name=\"viewport\" content=\"width=device-width\"><meta charset='EUC-JP'>",
       PageCharset::EucJp},
      {"<p>charset=utf-8 in the text is not a meta</p>", std::nullopt},
      {"<meta name=\"description\" content=\"x\">", std::nullopt},
  };
  for (const Case& c : metas) EXPECT_EQ(CharsetFromMeta(c.header), c.expected) << c.header;
  // Only the top of the page counts.
  EXPECT_EQ(CharsetFromMeta(std::string(5000, ' ') + "<meta charset=\"utf-8\">"), std::nullopt);
}

TEST(PageCharsetTest, AutoTakesHeaderThenMetaThenUtf8ValidityThenShiftJis) {
  const std::string sjis_meta =
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";
  const std::string utf8_meta = "<meta charset=\"utf-8\">";
  const std::string sjis_body = EncodeSjis(u"日本語");
  struct Case {
    const char* name;
    std::string page;
    std::string header;
    PageCharset expected;
  };
  // Order of precedence: the header charset wins over the meta tag, then the meta tag, then any
  // bytes that are valid UTF-8 (plain ASCII included), and otherwise Shift_JIS. A cut sequence,
  // the overlong C0 AF and an encoded surrogate all count as invalid UTF-8.
  const Case cases[] = {
      {"header over meta", sjis_meta + kUtf8Body, "text/html; charset=utf-8", PageCharset::Utf8},
      {"meta without header charset", utf8_meta + kUtf8Body, "text/html", PageCharset::Utf8},
      {"meta names Shift_JIS", sjis_meta + sjis_body, "", PageCharset::ShiftJis},
      {"valid UTF-8", "<p>" + kUtf8Body + "</p>", "", PageCharset::Utf8},
      {"plain ASCII", "<p>abc</p>", "", PageCharset::Utf8},
      {"not UTF-8", "<p>" + sjis_body + "</p>", "", PageCharset::ShiftJis},
      {"cut UTF-8 sequence", "<p>\xE7\xB5</p>", "", PageCharset::ShiftJis},
      {"overlong form", "<p>\xC0\xAF</p>", "", PageCharset::ShiftJis},
      {"surrogate", "<p>\xED\xA0\x80</p>", "", PageCharset::ShiftJis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePageCharset(c.page, c.header), c.expected) << c.name;
  }
}

TEST(PageCharsetTest, Utf8PagesKeepEveryCharacter) {
  EXPECT_EQ(DecodePageAs("<b>" + kUtf8Body + "</b>", PageCharset::Utf8, ""),
            u"<b>" + kUtf8Text + u"</b>");
  // The byte-order mark goes; a byte that is not UTF-8 becomes ・ as in the other charsets.
  EXPECT_EQ(DecodePageAs("\xEF\xBB\xBF"
                         "a\xFF"
                         "b",
                         PageCharset::Utf8, ""),
            u"a・b");
  // auto with a Content-Type charset other than UTF-8 goes the usual way.
  const std::string euc = "\xB0\xA1";  // 亜
  // With Auto and a header naming EUC-JP, the page is decoded as EUC-JP.
  EXPECT_EQ(DecodePageAs(euc, PageCharset::Auto, "text/html; charset=EUC-JP"), u"亜");
  // Choosing EucJp gives the same text as DecodePage in mode 0.
  EXPECT_EQ(DecodePageAs(euc, PageCharset::EucJp, ""), DecodePage(euc, 0));
  EXPECT_EQ(DecodePageAs(kUtf8Body, PageCharset::Auto, ""), kUtf8Text);
}

}  // namespace
}  // namespace threadminder
