// Item values inserted into templates: shaped per output type, and bounded when a page's values
// hold each other's tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/template_expansion.h"

namespace threadminder {
namespace {

ItemRule Item(std::u16string attr) {
  ItemRule item;
  item.attr = std::move(attr);
  return item;
}

const TemplateContext kContext{u"http://b/read?no=", u"", u"板", u"http://b/", u"1"};

std::u16string Repeat(std::u16string_view text, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(ExpansionBoundTest, ShapesApplyToInsertedValuesOnlyAndNeverCompound) {
  const std::vector<ItemRule> items{Item(u"<@BODY>")};
  std::vector<std::u16string> values{u"&quot;a&quot;<br>\"b\""};
  const std::vector<ValueShape> csv{ValueShape::Text, ValueShape::Csv};
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(ExpandTemplate(u"\"<@BODY>\"", values, items, {}, 1, 0, std::nullopt, kContext, csv),
              u"\"\"\"a\"\"\r\n\"\"b\"\"\"");
  }
  EXPECT_EQ(values[0], u"&quot;a&quot;<br>\"b\"");
  // The template's own text is never shaped.
  EXPECT_EQ(ExpandTemplate(u"<b>\"<@BODY>\"</b>", values, items, {}, 1, 0, std::nullopt, kContext,
                           std::vector<ValueShape>{ValueShape::Html}),
            u"<b>\"&amp;quot;a&amp;quot;&lt;br&gt;&quot;b&quot;\"</b>");
}

TEST(ExpansionBoundTest, LaterTagsInsideValuesStillExpandWithinTheBound) {
  const std::vector<ItemRule> items{Item(u"<@SUBJECT>"), Item(u"<@AUTHOR>")};
  std::vector<std::u16string> values{u"Re: <@AUTHOR>", u"名無し"};
  EXPECT_EQ(
      ExpandTemplate(u"<@SUBJECT> / <@AUTHOR>", values, items, {}, 1, 0, std::nullopt, kContext),
      u"Re: 名無し / 名無し");
}

// A subject of 1000 author tags, an author of 1000 date tags, a date of 1000 body tags: as
// designed the expansion would hold a thousand million characters.
TEST(ExpansionBoundTest, AmplifyingPageIsInsertedWithoutRescanning) {
  const std::vector<ItemRule> items{Item(u"<@SUBJECT>"), Item(u"<@AUTHOR>"), Item(u"<@DATE>"),
                                    Item(u"<@BODY>")};
  std::vector<std::u16string> values{Repeat(u"<@AUTHOR>", 1000), Repeat(u"<@DATE>", 1000),
                                     Repeat(u"<@BODY>", 1000), u"本文"};
  const std::u16string out = ExpandTemplate(u"[<@SUBJECT>|<@AUTHOR>|<@DATE>|<@BODY>]", values,
                                            items, {}, 1, 0, std::nullopt, kContext);
  // Each value only where the template holds its tag; the tags inside values are stripped.
  EXPECT_EQ(out, u"[|||本文]");
  EXPECT_LE(out.size(), kExpansionBound);
}

TEST(ExpansionBoundTest, BoundChoosesPerExpansionAndNormalPagesNeverReachIt) {
  const std::vector<ItemRule> items{Item(u"<@A>"), Item(u"<@B>")};
  // 1000 copies of a tag whose value is 2000 characters: 2,000,000 characters, within the bound,
  // so the value's own tag is still expanded.
  std::vector<std::u16string> values{Repeat(u"<@B>", 1000), std::u16string(2000, u'x')};
  std::u16string out = ExpandTemplate(u"<@A>", values, items, {}, 1, 0, std::nullopt, kContext);
  EXPECT_EQ(out.size(), 2'000'000u);
  // Five times as many would pass the bound: the value of A goes in, its tags do not expand.
  values[0] = Repeat(u"<@B>", 5000);
  out = ExpandTemplate(u"<@A>|<@B>", values, items, {}, 1, 0, std::nullopt, kContext);
  EXPECT_EQ(out, u"|" + std::u16string(2000, u'x'));
}

}  // namespace
}  // namespace threadminder
