/*
 * Tests the value shapes: reading a comma list of shape names, turning markup into plain text, and
 * applying shapes to a value one after another. Each table row pairs an input with its exact
 * expected output, and the UTF-8 form of the input is printed on failure.
 */
#include "text/value_shape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/cp932.h"

namespace threadminder {
namespace {

TEST(ValueShapeTest, ListsReadInOrder) {
  using V = std::vector<ValueShape>;
  // An empty list is valid and yields no shapes. Names are trimmed and matched without regard to
  // case, while an empty item between commas or an unknown name rejects the whole list.
  EXPECT_EQ(ParseValueShapes(u""), V{});
  EXPECT_EQ(ParseValueShapes(u"text,csv"), (V{ValueShape::Text, ValueShape::Csv}));
  EXPECT_EQ(ParseValueShapes(u" HTML , tsv"), (V{ValueShape::Html, ValueShape::Tsv}));
  EXPECT_EQ(ParseValueShapes(u"text,,csv"), std::nullopt);
  EXPECT_EQ(ParseValueShapes(u"text,xml"), std::nullopt);
}

TEST(ValueShapeTest, MarkupBecomesPlainText) {
  struct Case {
    std::u16string html, text;
  };
  // Only known entities and well-formed tags change. A lone <, an unterminated tag and unknown or
  // malformed entities stay as written, and br, p and div each end a line with CRLF.
  const Case cases[] = {
      {u"一行目<br>二行目<BR/>三行目<br />", u"一行目\r\n二行目\r\n三行目\r\n"},
      {u"<p>段落</p><div>区切り</div>", u"段落\r\n区切り\r\n"},
      {u"<a href=\"read?mid=9\">&gt;&gt;9</a> さん", u">>9 さん"},
      {u"<b>太字</b><font color=red>赤</font>", u"太字赤"},
      {u"&quot;引用&quot; &amp; &lt;tag&gt; &#39;x&#39; &#x41;&#12354;",
       u"\"引用\" & <tag> 'x' Aあ"},
      {u"&#128512;", u"\U0001F600"},
      {u"a < b, c<>d, 1<2", u"a < b, c<>d, 1<2"},
      {u"&unknown; &amp &#xZZ; &#0;", u"&unknown; &amp &#xZZ; &#0;"},
      {u"前<!-- <br> 注釈 -->後", u"前後"},
      {u"<span", u"<span"},
      {u"a&nbsp;b", u"a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkupToText(c.html), c.text) << ToUtf8(c.html);
}

TEST(ValueShapeTest, ShapesApplyInOrder) {
  struct Case {
    std::vector<ValueShape> shapes;
    std::u16string value, expected;
  };
  using enum ValueShape;
  // Order matters here. Text then Csv decodes the quotes first and then doubles them, while Csv
  // then Text finds no quote to double and only decodes. Tsv turns a CRLF into one space, not two.
  const Case cases[] = {
      {{}, u"<b>\"a\"</b>", u"<b>\"a\"</b>"},
      {{Csv}, u"say \"hi\", \"\"", u"say \"\"hi\"\", \"\"\"\""},
      {{Html}, u"<a href=\"x\">&</a>", u"&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
      {{Tsv}, u"a\tb\r\nc\nd\re", u"a b c d e"},
      {{Text, Csv}, u"&quot;x&quot;<br>y", u"\"\"x\"\"\r\ny"},
      {{Csv, Text}, u"&quot;x&quot;", u"\"x\""},
      {{Text, Tsv}, u"a<br>b\tc", u"a b c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShapeValue(c.value, c.shapes), c.expected) << ToUtf8(c.value);
}

}  // namespace
}  // namespace threadminder
