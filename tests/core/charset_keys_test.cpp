// The optional [basic] keys of the definition files: charset of the pages and of the output,
// values shaped per output type. Without them a definition loads as it always did.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/board_definition.h"
#include "core/output_type.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::RecordingDialogs;
using testing::TempDir;

// One valid item placed after a case's [basic] lines, so only those lines decide the result.
constexpr char16_t kItem[] = u"[item1]\r\nname=本文\r\nbf_from=<b>\r\naf_from=</b>\r\n";

// charset is optional. Absent or empty, it stays unset and charchange alone applies. A known name,
// matched without regard to case as AUTO shows, sets it, while charchange is still read and
// stored.
TEST(CharsetKeysTest, BoardCharsetTakesThePlaceOfCharchangeWhenGiven) {
  struct Case {
    std::u16string basic;
    std::optional<PageCharset> charset;
    int charchange;
  };
  const Case cases[] = {
      {u"", std::nullopt, 0},
      {u"charchange=2\r\n", std::nullopt, 2},
      {u"charset=\r\n", std::nullopt, 0},
      {u"charset=utf-8\r\n", PageCharset::Utf8, 0},
      {u"charchange=1\r\ncharset=AUTO\r\n", PageCharset::Auto, 1},
      {u"charset=euc-jp\r\n", PageCharset::EucJp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.basic));
    TempDir dir;
    // item_cnt=1 comes first so the case's lines are read after it within [basic].
    dir.Write("b.bbs", EncodeSjis(u"[basic]\r\nitem_cnt=1\r\n" + c.basic + kItem));
    RecordingDialogs dialogs;
    const auto def = LoadBoardDefinition(dir.dir() + u"b.bbs", dialogs);
    ASSERT_TRUE(def.has_value());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(def->charset, c.charset);
    EXPECT_EQ(def->charchange, c.charchange);
  }
}

// An unknown charset fails with its own message listing the five accepted names.
TEST(CharsetKeysTest, UnknownBoardCharsetIsRefusedAfterCharchangesOwnCheck) {
  TempDir dir;
  dir.Write("b.bbs",
            EncodeSjis(std::u16string(u"[basic]\r\nitem_cnt=1\r\ncharset=latin1\r\n") + kItem));
  RecordingDialogs dialogs;
  EXPECT_FALSE(LoadBoardDefinition(dir.dir() + u"b.bbs", dialogs).has_value());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text,
            u"文字コードが不正です[basic] charset=latin1\r\n"
            u"euc-jp, shift_jis, iso-2022-jp, utf-8, autoのいずれかを指定してください");

  // charchange keeps its check even when charset is given.
  dir.Write("b.bbs", EncodeSjis(std::u16string(u"[basic]\r\nitem_cnt=1\r\ncharchange=3\r\n"
                                               u"charset=utf-8\r\n") +
                                kItem));
  RecordingDialogs second;
  EXPECT_FALSE(LoadBoardDefinition(dir.dir() + u"b.bbs", second).has_value());
  ASSERT_EQ(second.shown.size(), 1u);
  EXPECT_TRUE(
      second.shown[0].text.starts_with(u"文字コード変換が不正です[basic] charchange=3\r\n"));
}

// An output type without the new keys is Shift_JIS with no value shapes. values is a
// comma-separated list kept in its order, and names are matched without regard to case, as UTF-8
// shows. The [html2] section confirms that templates still load next to these keys.
TEST(CharsetKeysTest, OutputTypeReadsCharsetAndValues) {
  struct Case {
    std::u16string basic;
    OutputCharset charset;
    std::vector<ValueShape> values;
  };
  const Case cases[] = {
      {u"", OutputCharset::ShiftJis, {}},
      {u"charset=shift_jis\r\n", OutputCharset::ShiftJis, {}},
      {u"charset=UTF-8\r\nvalues=text,csv\r\n",
       OutputCharset::Utf8,
       {ValueShape::Text, ValueShape::Csv}},
      {u"values=html\r\n", OutputCharset::ShiftJis, {ValueShape::Html}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.basic));
    TempDir dir;
    dir.Write("o.out", EncodeSjis(u"[basic]\r\nname=o\r\n" + c.basic + u"[html2]\r\nx\r\n"));
    RecordingDialogs dialogs;
    const auto type = LoadOutputType(dir.dir(), u"o.out", dialogs);
    ASSERT_TRUE(type.has_value());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(type->charset, c.charset);
    EXPECT_EQ(type->values, c.values);
    EXPECT_EQ(type->html2, u"x");
  }
}

// The output charset accepts only shift_jis or utf-8. One unknown entry in values refuses the
// whole list, with a message naming the four accepted shapes.
TEST(CharsetKeysTest, UnreadableOutputKeysAreRefused) {
  struct Case {
    std::u16string basic, message;
  };
  const Case cases[] = {
      {u"charset=euc-jp\r\n",
       u"出力文字コードが不正です[basic] charset=euc-jp\r\nshift_jisかutf-8を指定してください"},
      {u"values=text,json\r\n",
       u"値の整形が不正です[basic] values=text,json\r\n"
       u"text, csv, html, tsvをカンマで区切って指定してください"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // These files hold nothing but [basic] and the key under test, so the refusal comes from that
    // key alone.
    dir.Write("o.out", EncodeSjis(u"[basic]\r\n" + c.basic));
    RecordingDialogs dialogs;
    EXPECT_FALSE(LoadOutputType(dir.dir(), u"o.out", dialogs).has_value());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, c.message);
  }
}

}  // namespace
}  // namespace threadminder
