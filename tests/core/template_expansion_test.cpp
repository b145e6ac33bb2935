/*
 * Checks ExpandTemplate, which first rewrites the stored item values in place with the replace
 * rules, then replaces system tags with the context and message values, then replaces item tags
 * with the item values, and last removes any leftover "<@...>" tag. A named table of cases pins
 * down each step and its order. Further tests fix that the rules write their results back, and
 * that tags and rule texts are found at every offset. A randomized test compares the expansion
 * with PlainExpansion, a slow reference made only of whole-text replacements in the same order.
 * StripTags, the removal of leftover tags, has its own table.
 */
#include "core/template_expansion.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/app_info.h"
#include "text/cp932.h"
#include "text/number.h"
#include "text/search.h"

namespace threadminder {
namespace {

// Sets only the tag text and the name, leaving every other ItemRule field at its default; only the
// reply-to cases set a name.
ItemRule Item(std::u16string attr, std::u16string name = u"") {
  ItemRule item;
  item.attr = std::move(attr);
  item.name = std::move(name);
  return item;
}

// Field order is the text to find, its replacement and the timing; the default "0" is a timing
// that the cases show being applied.
ReplaceRule Rule(std::u16string bf, std::u16string af, std::u16string timing = u"0") {
  return ReplaceRule{std::move(bf), std::move(af), std::move(timing)};
}

// The five fields are url1, url2, bbs_name, bbs_url and bbs_first_msgno, in that order, as the
// "system tags" case shows by getting them back in the same order.
const TemplateContext kContext{u"http://b/read?no=", u"&t=1", u"掲示板", u"http://b/", u"1"};

// Cases use designated initializers, and every field after expected has a default, so each case
// states only what it changes: msg_no 1 lets item values in, and digits 0 means no zero padding.
struct ExpandCase {
  const char* name;
  std::u16string tmpl;
  std::u16string expected;
  std::vector<std::u16string> values = {};
  std::vector<ItemRule> items = {};
  std::vector<ReplaceRule> rules = {};
  std::optional<long long> msg_no = 1;
  int digits = 0;
  std::optional<std::u16string> file_path = std::nullopt;
  TemplateContext context = kContext;
  // When set, this is what the values vector must hold after the call, once the rules have
  // rewritten it.
  std::optional<std::vector<std::u16string>> values_after = std::nullopt;
};

// Steps run in a fixed order, each over the whole text as it stands, so a tag put in by an earlier
// step is found by a later one but not the reverse. For example, url1 "<" followed by "@SYS_TAB>"
// becomes a tab. The message number is zero-padded to digits but never cut. Without a message
// number, no number and no item value is inserted, though the rules still run. Rules ignore letter
// case and skip an empty search text; timings "1" and " 1.0" keep a rule out, while "0", "2" and
// "abc" let it run. Reply-to values are trimmed and padded only when numeric: " 45 " becomes
// "0045".
const ExpandCase kExpandCases[] = {
    {.name = "no tags", .tmpl = u"<p>a > b & c</p>", .expected = u"<p>a > b & c</p>"},
    {.name = "message line",
     .tmpl = u"<@SYS_MSG_NUM><@SYS_TAB><@BODY><@SYS_CR><@SYS_LF>",
     .expected = u"007\tabc\r\n",
     .values = {u"abc"},
     .items = {Item(u"<@BODY>")},
     .msg_no = 7,
     .digits = 3},
    {.name = "number padded",
     .tmpl = u"<@SYS_MSG_NUM>",
     .expected = u"00123",
     .msg_no = 123,
     .digits = 5},
    {.name = "no padding", .tmpl = u"<@SYS_MSG_NUM>", .expected = u"123", .msg_no = 123},
    {.name = "longer number in full",
     .tmpl = u"<@SYS_MSG_NUM>",
     .expected = u"123",
     .msg_no = 123,
     .digits = 2},
    {.name = "footer number", .tmpl = u"<@SYS_MSG_NUM>", .expected = u"0", .msg_no = 0},
    {.name = "without a message number nothing numbered is inserted",
     .tmpl = u"[<@SYS_MSG_NUM>|<@BODY>]",
     .expected = u"[|]",
     .values = {u"abc"},
     .items = {Item(u"<@BODY>")},
     .msg_no = std::nullopt},
    {.name = "system tags",
     .tmpl = u"<@SYS_URL1>|<@SYS_URL2>|<@SYS_APP_NAME>|<@SYS_APP_VER>|<@SYS_BBS_NAME>|"
             u"<@SYS_BBS_URL>|<@SYS_BBS_FIRST_MSGNO>",
     .expected = u"http://b/read?no=|&t=1|Threadminder|0.26|掲示板|http://b/|1"},
    {.name = "every occurrence", .tmpl = u"<@SYS_TAB>x<@SYS_TAB>", .expected = u"\tx\t"},
    {.name = "tags are case-sensitive", .tmpl = u"<@sys_tab>x", .expected = u"x"},
    {.name = "a later step sees what an earlier one inserted",
     .tmpl = u"<@SYS_URL1>",
     .expected = u"Z",
     .context = {u"<@SYS_URL2>", u"Z", u"", u"", u""}},
    {.name = "an earlier step does not see what a later one inserts",
     .tmpl = u"<@SYS_URL2>.",
     .expected = u".",
     .context = {u"U", u"<@SYS_URL1>", u"", u"", u""}},
    {.name = "a tag made where an inserted value meets the text is found",
     .tmpl = u"<@SYS_URL1>@SYS_TAB>|<@SYS_BBS_NAME>|<@A>@B>",
     .expected = u"\t|b|b",
     .values = {u"<", u"b"},
     .items = {Item(u"<@A>"), Item(u"<@B>")},
     .context = {u"<", u"", u"<@B>", u"", u""}},
    {.name = "a tag inside a tag",
     .tmpl = u"<@A<@A<@B>",
     .expected = u"<@Av",
     .values = {u"v"},
     .items = {Item(u"<@A<@B>")}},
    {.name = "output file name",
     .tmpl = u"<@SYS_OUT_FILENAME>|<@SYS_OUT_FILENAME_ORIGIN>",
     .expected = u"a%20b.html|a b.html",
     .file_path = u"/logs/a b.html"},
    {.name = "path without a folder gives no name",
     .tmpl = u"[<@SYS_OUT_FILENAME_ORIGIN>]",
     .expected = u"[]",
     .file_path = u"a.html"},
    {.name = "no path given", .tmpl = u"[<@SYS_OUT_FILENAME>]", .expected = u"[]"},
    {.name = "system tag inside an item value is not expanded",
     .tmpl = u"<@BODY>",
     .expected = u"xy",
     .values = {u"x<@SYS_APP_NAME>y"},
     .items = {Item(u"<@BODY>")}},
    {.name = "unknown tag goes, unclosed tag stays",
     .tmpl = u"a<@UNKNOWN>b<@c",
     .expected = u"ab<@c"},
    {.name = "nested opening", .tmpl = u"<@A<@B>C>", .expected = u"C>"},
    {.name = "a later item changes an earlier value",
     .tmpl = u"<@A>",
     .expected = u"[b]",
     .values = {u"[<@B>]", u"b"},
     .items = {Item(u"<@A>"), Item(u"<@B>")}},
    {.name = "item tag text need not be a tag",
     .tmpl = u"%BODY%/%NONE%",
     .expected = u"v/%NONE%",  // an item without a value is skipped
     .values = {u"v", u""},
     .items = {Item(u"%BODY%"), Item(u"%NONE%")}},
    {.name = "rule ignores letter case",
     .tmpl = u"<@V>",
     .expected = u"xx",
     .values = {u"ABCabc"},
     .items = {Item(u"<@V>")},
     .rules = {Rule(u"abc", u"x")},
     .values_after = std::vector<std::u16string>{u"xx"}},
    {.name = "page rules are not applied",
     .tmpl = u"<@V>",
     .expected = u"ABCabc",
     .values = {u"ABCabc"},
     .items = {Item(u"<@V>")},
     .rules = {Rule(u"abc", u"x", u"1"), Rule(u"abc", u"y", u" 1.0")}},
    {.name = "rules in order, on every value, even without a message number",
     .tmpl = u"-",
     .expected = u"-",
     .values = {u"a", u"", u"Ab"},
     .rules = {Rule(u"a", u"b", u"abc"), Rule(u"", u"z"), Rule(u"B", u"c", u"2")},
     .msg_no = std::nullopt,
     .values_after = std::vector<std::u16string>{u"c", u"", u"cc"}},
    {.name = "reply-to padded",
     .tmpl = u"<@R>|<@S>|<@T>",
     .expected = u"0045|abc|0045",
     .values = {u"45", u"abc", u" 45 "},
     .items = {Item(u"<@R>", u"返信先"), Item(u"<@S>", u"返信先"), Item(u"<@T>", u"返信先")},
     .digits = 4},
    {.name = "reply-to without digits",
     .tmpl = u"<@R>",
     .expected = u"7",
     .values = {u"7"},
     .items = {Item(u"<@R>", u"返信先")}},
    {.name = "empty attr inserts nothing",
     .tmpl = u"x",
     .expected = u"x",
     .values = {u"v"},
     .items = {Item(u"")}},
    {.name = "attr case differs",
     .tmpl = u"[<@BODY>]",
     .expected = u"[]",
     .values = {u"v"},
     .items = {Item(u"<@body>")}},
    {.name = "item without a value is skipped",
     .tmpl = u"<@A><@B>",
     .expected = u"a",
     .values = {u"a"},
     .items = {Item(u"<@A>"), Item(u"<@B>")}},
    {.name = "an empty value leaves its tag to a later item of the same tag",
     .tmpl = u"[<@T>]",
     .expected = u"[second]",
     .values = {u"", u"second"},
     .items = {Item(u"<@T>"), Item(u"<@T>")}},
    {.name = "an empty value leaves a tag of another form in the text",
     .tmpl = u"[%A%]",
     .expected = u"[%A%]",
     .values = {u""},
     .items = {Item(u"%A%")}},
    {.name = "value without an item is ignored",
     .tmpl = u"<@A>",
     .expected = u"a",
     .values = {u"a", u"b"},
     .items = {Item(u"<@A>")}},
};

// The case's values are copied because ExpandTemplate writes the rule results back into the vector
// it is given.
TEST(ExpandTemplateTest, RunsTheStepsInOrder) {
  for (const ExpandCase& c : kExpandCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> values = c.values;
    std::optional<std::u16string_view> path;
    // The view points into the case's string, which outlives the call; without a path, both
    // output-file-name tags expand to nothing.
    if (c.file_path) path = *c.file_path;
    EXPECT_EQ(ExpandTemplate(c.tmpl, values, c.items, c.rules, c.msg_no, c.digits, path, c.context),
              c.expected);
    // Only cases that set values_after check the rewritten values.
    if (c.values_after) {
      EXPECT_EQ(values, *c.values_after);
    }
  }
}

// The site address is compared with SiteUrl() itself, so the test does not depend on its text.
TEST(ExpandTemplateTest, SiteAddress) {
  std::vector<std::u16string> values;
  EXPECT_EQ(ExpandTemplate(u"<@SYS_SITE_URL>", values, {}, {}, 1, 0, std::nullopt, kContext),
            SiteUrl());
}

// The rules rewrite the stored values, so every expansion of one message applies them again.
TEST(ExpandTemplateTest, RulesCompoundAcrossExpansions) {
  std::vector<ItemRule> items = {Item(u"<@V>")};
  std::vector<ReplaceRule> rules = {Rule(u"a", u"aa")};
  std::vector<std::u16string> values = {u"a"};
  // The first call turns "a" into "aa" and stores it; the second call starts from "aa" and doubles
  // each "a" again, giving "aaaa".
  EXPECT_EQ(ExpandTemplate(u"<@V>", values, items, rules, 1, 0, u"/o/x.html", kContext), u"aa");
  EXPECT_EQ(ExpandTemplate(u"<@V>", values, items, rules, 1, 0, u"/o/x.html", kContext), u"aaaa");
  EXPECT_EQ(values, std::vector<std::u16string>{u"aaaa"});
}

// The search looks at several characters at a time: every offset, near misses that share the
// first and last character, and matches at the very end must all come out right.
TEST(ExpandTemplateTest, FindsTagsAndRuleTextsAtEveryOffset) {
  const std::vector<ItemRule> items = {Item(u"<@V>")};
  const std::vector<ReplaceRule> rules = {Rule(u"aBc", u"-")};
  // With 40 lengths in front and 20 behind, each match falls at every alignment; "<@W>" and
  // "<@VV>" share their first and last characters with "<@V>" but must not match, and the last
  // "<@V>" always ends the text.
  for (std::size_t before = 0; before < 40; ++before) {
    for (std::size_t after = 0; after < 20; ++after) {
      SCOPED_TRACE(testing::Message() << before << " " << after);
      const std::u16string head(before, u'x');
      const std::u16string tail(after, u'y');
      // The rule "aBc" must catch both "ABC" and the final "abc", so the value becomes head + "-"
      // + tail + "-" before it is inserted twice.
      std::vector<std::u16string> values = {head + u"ABC" + tail + u"abc"};
      EXPECT_EQ(ExpandTemplate(head + u"<@W><@VV><@V>" + tail + u"<@V>", values, items, rules, 1, 0,
                               std::nullopt, kContext),
                head + head + u"-" + tail + u"-" + tail + head + u"-" + tail + u"-");
      // The unclosed "<@" at the end must stay; everything from the first "<@" through the first
      // '>' goes.
      EXPECT_EQ(StripTags(head + u"<@" + tail + u">" + tail + u"<@"), head + tail + u"<@");
    }
  }
}

// The expansion as plain replacements in turn, each a scan of the whole text.
std::u16string PlainExpansion(std::u16string_view tmpl, const std::vector<std::u16string>& values,
                              const std::vector<ItemRule>& items, long long msg_no,
                              const TemplateContext& context) {
  // No rules are applied here, and the number goes in unpadded. values[i] pairs with items[i], so
  // values must be at least as long as items.
  std::u16string out(tmpl);
  // This order has to be ExpandTemplate's own order, or the randomized comparison fails on any
  // template where one tag's value makes another tag.
  const std::pair<std::u16string_view, std::u16string> steps[] = {
      {u"<@SYS_URL1>", context.url1},
      {u"<@SYS_URL2>", context.url2},
      {u"<@SYS_SITE_URL>", SiteUrl()},
      {u"<@SYS_APP_NAME>", kAppName},
      {u"<@SYS_APP_VER>", kAppVersion},
      {u"<@SYS_BBS_NAME>", context.bbs_name},
      {u"<@SYS_BBS_URL>", context.bbs_url},
      {u"<@SYS_BBS_FIRST_MSGNO>", context.bbs_first_msgno},
      {u"<@SYS_TAB>", u"\t"},
      {u"<@SYS_CR>", u"\r"},
      {u"<@SYS_LF>", u"\n"},
      {u"<@SYS_MSG_NUM>", FormatPadded(msg_no, 0)},
  };
  for (const auto& [tag, value] : steps) out = ReplaceAll(out, tag, value);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An item with an empty tag text or an empty value changes nothing, as in the table's skip
    // cases.
    if (!items[i].attr.empty() && !values[i].empty())
      out = ReplaceAll(out, items[i].attr, values[i]);
  }
  // Each "<@" is cut through the first '>' after it, and the search resumes after that '>'. Once
  // no opening or no closing is left, the rest is copied as it stands: "a<@x>b<@c" gives "a" and
  // then "b<@c".
  std::u16string stripped;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = out.find(u"<@", pos);
    // When there is no opening, close is set to npos as well, so the single check below ends the
    // loop.
    const std::size_t close = open == std::u16string::npos ? open : out.find(u'>', open + 2);
    if (close == std::u16string::npos) break;
    stripped.append(out, pos, open - pos);
    pos = close + 1;
  }
  return stripped + out.substr(pos);
}

// Tags that appear only where an inserted value meets the text, tags inside values and tags
// inside tags: the expansion finds each as the plain replacements would.
TEST(ExpandTemplateTest, RandomTemplatesExpandAsThePlainReplacements) {
  // Joined at random, these pieces make tags that exist only after joining, half tags such as
  // "SYS_TAB>" and "A>", nested openings, and item tags in both the "<@...>" and the "%...%" form.
  static const std::u16string kPieces[] = {
      u"<",
      u"@",
      u"<@",
      u">",
      u"x",
      u"SYS_TAB>",
      u"<@SYS_TAB>",
      u"<@SYS_CR>",
      u"SYS_LF>",
      u"<@SYS_URL1>",
      u"<@SYS_URL2>",
      u"<@SYS_BBS_NAME>",
      u"<@SYS_MSG_NUM>",
      u"<@A>",
      u"A>",
      u"<@B>",
      u"<@A<@B>",
      u"%A%",
  };
  // A fixed seed makes every run produce the same templates, so a failure repeats, and the failing
  // template is printed as UTF-8.
  std::mt19937 random(2024);
  // Joins between 0 and most random pieces; most is 10 for the template and 2 for each value.
  auto text = [&](int most) {
    std::u16string out;
    for (int k = static_cast<int>(random() % static_cast<unsigned>(most + 1)); k > 0; --k)
      out += kPieces[random() % std::size(kPieces)];
    return out;
  };
  // "A>" is a piece of the "<@A>" tag text and "<@B>" is inside "<@A<@B>", so the item order
  // decides which replacement wins, and both sides must agree on it.
  const std::vector<ItemRule> items = {Item(u"<@A>"), Item(u"<@B>"), Item(u"<@A<@B>"), Item(u"%A%"),
                                       Item(u"A>")};
  for (int round = 0; round < 20000; ++round) {
    const std::u16string tmpl = text(10);
    // Context fields get random text too, so a system step can insert tag pieces for later steps
    // to complete.
    const TemplateContext context{text(2), text(2), text(2), text(2), text(2)};
    std::vector<std::u16string> values;
    for (std::size_t i = 0; i < items.size(); ++i) values.push_back(text(2));
    // The reference gets the values exactly as they were passed in, whatever ExpandTemplate does
    // to its own copy.
    const std::vector<std::u16string> before = values;
    // ASSERT stops at the first mismatch, so a single failing template is reported rather than
    // thousands.
    ASSERT_EQ(ExpandTemplate(tmpl, values, items, {}, 7, 0, std::nullopt, context),
              PlainExpansion(tmpl, before, items, 7, context))
        << ToUtf8(tmpl);
  }
}

TEST(StripTagsTest, RemovesFromOpeningToTheFirstClosing) {
  // Each opening removes text through the first '>' after it, so "<@<@x>>" leaves only the last
  // ">", and text without "<@" is left untouched.
  struct {
    std::u16string_view text;
    std::u16string_view expected;
  } cases[] = {
      {u"", u""},
      {u"abc", u"abc"},
      {u"<@x>", u""},
      {u"a<@x>b<@y>c", u"abc"},
      {u"x<@>y", u"xy"},
      {u"a<@b", u"a<@b"},
      {u"a<@x>b<@c", u"ab<@c"},
      {u"<@A<@B>C>", u"C>"},
      {u"a>b<@", u"a>b<@"},
      {u"<b>bold</b>", u"<b>bold</b>"},
      // The search goes on where the removed text began: a "<" left in front does not join.
      {u"<<@x>@y>", u"<@y>"},
      {u"<@<@x>>", u">"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripTags(c.text), c.expected) << ToUtf8(c.text);
  }
}

}  // namespace
}  // namespace threadminder
