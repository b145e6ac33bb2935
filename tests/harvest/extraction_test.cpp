/*
 * Tests the page steps of a harvest run, each reading and writing one HarvestRunState. PreparePage
 * trims and rewrites page_text from board settings; ExtractItems fills item_values and
 * all_items_empty from that text using item rules; IsBusyPage looks for the board's busy text;
 * CheckDataError asks through recording dialogs when every item came back empty;
 * ApplySpecialProcessing rewrites the title, subject, body and date values. Each test sets only
 * the fields a step reads on a fresh state and compares the fields it writes. Case tables tag
 * every failure with the case name.
 */
#include "harvest/extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/page_fetch.h"
#include "support/recording_dialogs.h"
#include "text/cp932.h"
#include "text/japanese_convert.h"

namespace threadminder::testing {
namespace {

// Every field is passed as a string, as ItemRule stores them. The defaults (priority 0, occurrence
// 1, empty bf_to and af_to) give a plain cut of the first value between the two markers.
ItemRule Rule(std::u16string bf_from, std::u16string af_from, std::u16string priority = u"0",
              std::u16string cnt = u"1", std::u16string bf_to = u"", std::u16string af_to = u"") {
  ItemRule rule;
  rule.bf_from = std::move(bf_from);
  rule.af_from = std::move(af_from);
  rule.priority = std::move(priority);
  rule.cnt = std::move(cnt);
  rule.bf_to = std::move(bf_to);
  rule.af_to = std::move(af_to);
  return rule;
}

// The three-part replacement rules are written as {from, to, flag}; the table below shows that
// flag "1" applies on the page ignoring case, while "0" is left for later.
struct PrepareCase {
  const char* name;
  std::u16string page;
  int cut_bf, cut_af;
  std::u16string checkword, crlftab;
  std::vector<ReplaceRule> rules;
  std::u16string expected;
};

TEST(PreparePageTest, TrimsCleansAndReplacesOnThePage) {
  // cut_bf and cut_af act as one-based positions counted from each end. On the ten-letter page, 3
  // and 2 keep the 3rd letter C through the 9th letter I, and 2 and 1 keep B through the last
  // letter J. 5 and 5 leave the page whole.
  const std::vector<PrepareCase> cases = {
      {"cut 3 and 2 keeps 3..9", u"ABCDEFGHIJ", 3, 2, u"", u"0", {}, u"CDEFGHI"},
      {"checkword inside the kept part", u"ABCDEFGHIJ", 3, 2, u"CD", u"0", {}, u"CDEFGHI"},
      {"checkword outside keeps the page whole",
       u"ABCDEFGHIJ",
       3,
       2,
       u"J",
       u"0",
       {},
       u"ABCDEFGHIJ"},
      {"cut from the end only", u"ABCDEFGHIJ", 0, 3, u"", u"0", {}, u"ABCDEFGH"},
      {"cut 1 from the end keeps the last", u"ABCDEFGHIJ", 2, 1, u"", u"0", {}, u"BCDEFGHIJ"},
      {"cut longer than the page is ignored", u"ABCDEFGHIJ", 5, 5, u"", u"0", {}, u"ABCDEFGHIJ"},
      // A negative af passes the length test; a start past the end keeps nothing.
      {"cut starting past the end", u"ABC", 5, -5, u"", u"0", {}, u""},
      {"cut of an empty page", u"", 2, -5, u"", u"0", {}, u""},
      {"CR LF TAB removed by default", u"a\r\nb\tc", 0, 0, u"", u"0", {}, u"abc"},
      {"CR LF TAB kept with crlftab_neglect 1", u"a\r\nb\tc", 0, 0, u"", u"1", {}, u"a\r\nb\tc"},
      {"page rules ignore case, item rules wait",
       u"x<BR>y<br>z",
       0,
       0,
       u"",
       u"0",
       {{u"<br>", u"/", u"1"}, {u"y", u"Y", u"0"}},
       u"x/y/z"},
      {"rules run after the cut, in order",
       u"..abc..",
       3,
       3,
       u"",
       u"0",
       {{u"A", u"b", u"1"}, {u"BB", u"!", u"1"}},
       u"!c"},
  };
  for (const auto& c : cases) {
    // A fresh state for each case, so no page or setting carries over from the case before.
    HarvestRunState run;
    run.page_text = c.page;
    run.board.cut_bf = c.cut_bf;
    run.board.cut_af = c.cut_af;
    run.board.cut_checkword = c.checkword;
    run.board.crlftab_neglect = c.crlftab;
    run.board.changewords = c.rules;
    // PreparePage works in place on page_text. For "..abc..", a cut of 3 and 3 leaves "abc". A to
    // b, ignoring case, gives "bbc", then BB to ! gives "!c". So each rule sees the cut page and
    // the output of the rule before it.
    PreparePage(run);
    EXPECT_EQ(run.page_text, c.expected) << c.name;
  }
}

struct ExtractCase {
  const char* name;
  std::u16string page;
  ItemRule rule;
  std::u16string expected;
};

// The board decoder leaves out TABs and line breaks only where the preparation removes them
// and cuts nothing, so a page comes out of both steps as it would with them kept.
TEST(PreparePageTest, DecodedWithoutLineBreaksOnlyWhereNothingIsCut) {
  // Boards that cut, boards that keep CR LF TAB, and one with a negative start cut, all crossed
  // with each charchange mode.
  struct {
    int cut_bf, cut_af;
    std::u16string crlftab;
  } boards[] = {{0, 0, u"0"},  {3, 0, u"0"}, {0, 3, u"0"}, {3, 2, u"0"},
                {-1, 3, u"0"}, {0, 0, u"1"}, {2, 2, u"1"}};
  // The raw bytes hold CR LF pairs and a TAB, so dropping them in the decoder would show if
  // preparation then behaved differently.
  const std::string bytes = "ab\r\ncd\tef\r\ngh\r\n";
  for (int charchange = 0; charchange < 3; ++charchange) {
    for (const auto& b : boards) {
      HarvestRunState decoded;
      decoded.board.charchange = charchange;
      decoded.board.cut_bf = b.cut_bf;
      decoded.board.cut_af = b.cut_af;
      decoded.board.crlftab_neglect = b.crlftab;
      // The copy is taken before either page is set, so both states share the same board settings.
      HarvestRunState kept = decoded;
      // DecodeBoardPage gets the board and an empty third argument; DecodePage gets only the mode
      // and keeps every byte. The two must match once PreparePage has run on each.
      decoded.page_text = DecodeBoardPage(decoded.board, bytes, "");
      kept.page_text = DecodePage(bytes, charchange);
      PreparePage(decoded);
      PreparePage(kept);
      EXPECT_EQ(decoded.page_text, kept.page_text)
          << charchange << " " << b.cut_bf << " " << b.cut_af << " " << ToUtf8(b.crlftab);
    }
  }
}

TEST(ExtractItemsTest, CutsTheValueBetweenTheMarkers) {
  const std::u16string list = u"<a>1</a><a>2</a><a>3</a>";
  // Positive cnt picks the nth before-marker and negative counts from the last. With priority 1
  // the after-marker is found first, then the nearest before-marker ahead of it. In "[x]A|[y]B|"
  // the first | is at index 4 and the ] before it at index 2, giving A; with -1 the last | at 9
  // pairs with ] at 7, giving B.
  const std::vector<ExtractCase> cases = {
      {"first occurrence", list, Rule(u"<a>", u"</a>"), u"1"},
      {"second occurrence", list, Rule(u"<a>", u"</a>", u"0", u"2"), u"2"},
      {"last before-marker", list, Rule(u"<a>", u"</a>", u"0", u"-1"), u"3"},
      {"second to last", list, Rule(u"<a>", u"</a>", u"0", u"-2"), u"2"},
      {"occurrence beyond the page", list, Rule(u"<a>", u"</a>", u"0", u"4"), u""},
      {"after-marker missing gives empty, not the rest", u"<a>1 and more", Rule(u"<a>", u"</a>"),
       u""},
      {"before-marker missing", u"1</a>", Rule(u"<a>", u"</a>"), u""},
      {"bf_to moves the start", u"<td class=m>val</td>", Rule(u"<td", u"</td>", u"0", u"1", u">"),
       u"val"},
      {"bf_to missing leaves the start", u"<td>val</td>", Rule(u"<td", u"</td>", u"0", u"1", u"#"),
       u">val"},
      {"af_to before the end marker", u"<b>aXb</b>", Rule(u"<b>", u"</b>", u"0", u"1", u"", u"X"),
       u"a"},
      {"af_to at the start of the value is ignored", u"<b>Xab</b>",
       Rule(u"<b>", u"</b>", u"0", u"1", u"", u"X"), u"Xab"},
      {"empty value between adjacent markers", u"<b></b>", Rule(u"<b>", u"</b>"), u""},
      {"priority 1 takes the nearest before-marker", u"[x]A|[y]B|", Rule(u"]", u"|", u"1"), u"A"},
      {"priority 1 with the last after-marker", u"[x]A|[y]B|", Rule(u"]", u"|", u"1", u"-1"), u"B"},
      {"priority 1 with af_to", u"<b>abc-d</b>", Rule(u"<b>", u"</b>", u"1", u"1", u"", u"-"),
       u"abc"},
      {"priority 1 with bf_to", u"<p id=1>txt</p>", Rule(u"<p", u"</p>", u"1", u"1", u">"), u"txt"},
      {"priority 1 without a before-marker", u"txt</p>", Rule(u"<p>", u"</p>", u"1"), u""},
      {"priority 1 after-marker at the first character", u"</p>x", Rule(u"<p>", u"</p>", u"1"),
       u""},
  };
  // Each case holds one rule, so exactly one value comes back, and the empty flag must follow
  // whether that value is empty.
  for (const auto& c : cases) {
    HarvestRunState run;
    run.page_text = c.page;
    run.board.items = {c.rule};
    ExtractItems(run);
    ASSERT_EQ(run.item_values.size(), 1u) << c.name;
    EXPECT_EQ(run.item_values[0], c.expected) << c.name;
    EXPECT_EQ(run.all_items_empty, c.expected.empty()) << c.name;
  }
}

// Each call rebuilds item_values from the current page, so a value found on an earlier page does
// not survive onto a later one.
TEST(ExtractItemsTest, RebuildsEveryValueAndTheEmptyFlag) {
  HarvestRunState run;
  run.board.items = {Rule(u"<t>", u"</t>"), Rule(u"<b>", u"</b>")};
  run.page_text = u"<t>T</t><b>B</b>";
  ExtractItems(run);
  EXPECT_EQ(run.item_values, (std::vector<std::u16string>{u"T", u"B"}));
  EXPECT_FALSE(run.all_items_empty);

  run.page_text = u"<b>only body</b>";
  ExtractItems(run);
  EXPECT_EQ(run.item_values, (std::vector<std::u16string>{u"", u"only body"}));
  EXPECT_FALSE(run.all_items_empty);

  run.page_text = u"nothing here";
  ExtractItems(run);
  EXPECT_EQ(run.item_values, (std::vector<std::u16string>{u"", u""}));
  EXPECT_TRUE(run.all_items_empty);

  // With no item rules the list is empty and the flag is still true, so a board without items
  // counts as all empty.
  run.board.items.clear();
  ExtractItems(run);
  EXPECT_TRUE(run.item_values.empty());
  EXPECT_TRUE(run.all_items_empty);
}

// The match is case-sensitive, and an unset busy text never reports a busy page.
TEST(IsBusyPageTest, LooksForTheBusyTextExactly) {
  HarvestRunState run;
  run.page_text = u"<p>Server Busy</p>";
  EXPECT_FALSE(IsBusyPage(run));  // no busy text: no detection
  run.board.busy = u"Server Busy";
  EXPECT_TRUE(IsBusyPage(run));
  run.board.busy = u"server busy";
  EXPECT_FALSE(IsBusyPage(run));
}

class DataErrorTest : public ::testing::Test {
 protected:
  // form.error 0 is the setting that asks; msg_no 42 is the message in hand and every item starts
  // empty, as CheckDataError needs before it asks.
  DataErrorTest() {
    form.error = 0;
    run.msg_no = 42;
    run.from_no = 40;
    run.all_items_empty = true;
  }
  HarvestRunState run;
  MainSettings form;
  RecordingDialogs dialogs;
};

constexpr char16_t kQuestionHead[] =
    u"有効なメッセージが取得できませんでした\r\n"
    u"指定されたURLが無効か、最大メッセージ番号を超えているか、設定ファイルが古い可能性があります\r"
    u"\n"
    u"----- 受信データ簡易表示 START ---------------------------------\r\n";
constexpr char16_t kQuestionTail[] =
    u"----- 受信データ簡易表示  END  ---------------------------------\r\n"
    u"\r\n"
    u"処理を継続しますか？";
constexpr char16_t kAskAgain[] = u"次にデータ受信エラーが発生した際もこの確認画面を表示しますか？";

TEST_F(DataErrorTest, ShowsFivePreviewLinesThenYesAndNoSwitchesToIgnore) {
  // 520 characters of preview; the "->" pieces are taken out before the cut into lines.
  std::u16string page;
  // Each piece is one letter, "->" and nine digits: twelve characters, so the page is 624 long and
  // the preview without "->" is 520.
  for (int i = 0; i < 52; ++i)
    page += std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"->123456789";
  std::u16string preview;
  for (int i = 0; i < 52; ++i)
    preview += std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"123456789";
  run.page_text = page;
  // Answers are used in order: Yes to the question continues, then No to the ask-again question
  // switches form.error to 1.
  dialogs.yes_no_answers = {true, false};

  EXPECT_EQ(CheckDataError(run, form, dialogs), DataErrorAnswer::Continue);

  std::u16string expected = kQuestionHead;
  // The preview appears as five lines of 100 characters, each ended with CR LF, and the last 20
  // characters are not shown.
  for (int line = 0; line < 5; ++line) expected += preview.substr(line * 100, 100) + u"\r\n";
  expected += kQuestionTail;
  auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].kind, RecordingDialogs::Kind::YesNo);
  EXPECT_EQ(boxes[0].title, u"Threadminder");
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_EQ(boxes[1].text, kAskAgain);
  // One beep goes with each box shown.
  EXPECT_EQ(dialogs.beeps, 2);
  EXPECT_EQ(form.error, 1);
  EXPECT_FALSE(run.ask_on_error);

  // Later empty pages of the run pass silently.
  EXPECT_EQ(CheckDataError(run, form, dialogs), DataErrorAnswer::Continue);
  // Once asking is turned off, the second call shows no box at all.
  EXPECT_EQ(dialogs.Boxes().size(), 2u);
}

TEST_F(DataErrorTest, ShortPreviewLeavesEmptyLinesAndTheSecondQuestionComesOnce) {
  run.page_text = u"shortpage";
  dialogs.yes_no_answers = {true, true, true};

  EXPECT_EQ(CheckDataError(run, form, dialogs), DataErrorAnswer::Continue);
  // A short preview fills the first line and leaves four empty ones, so the box always has five
  // preview lines.
  EXPECT_EQ(dialogs.Boxes()[0].text,
            std::u16string(kQuestionHead) + u"shortpage\r\n\r\n\r\n\r\n\r\n" + kQuestionTail);
  EXPECT_EQ(form.error, 0);

  EXPECT_EQ(CheckDataError(run, form, dialogs), DataErrorAnswer::Continue);
  auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 3u);  // question, ask-again, question
  // Yes to ask again keeps form.error at 0. The next error asks the data question again, but not
  // the ask-again one.
  EXPECT_NE(boxes[2].text, kAskAgain);
}

TEST_F(DataErrorTest, PreviewFallsBackToThePageWhenNothingVisibleRemains) {
  // Taking "->" out leaves nothing, so the raw page is shown instead.
  run.page_text = u"->->";
  dialogs.yes_no_answers = {true, true};
  CheckDataError(run, form, dialogs);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            std::u16string(kQuestionHead) + u"->->\r\n\r\n\r\n\r\n\r\n" + kQuestionTail);
}

TEST_F(DataErrorTest, NoStopsWithTheStatusLine) {
  run.page_text = u"x";
  dialogs.yes_no_answers = {false};
  EXPECT_EQ(CheckDataError(run, form, dialogs), DataErrorAnswer::Stop);
  // The status line reports 41, one below msg_no, and No stops without the ask-again question.
  EXPECT_EQ(form.status, u"処理中断 MSG:41まで処理済み");
  EXPECT_EQ(dialogs.Boxes().size(), 1u);
}

TEST_F(DataErrorTest, OnlyAsksWhenAskingIsSelectedAndEveryItemIsEmpty) {
  // Error settings 1 and 2 and a page with any non-empty item all pass silently, and none shows a
  // box.
  form.error = 1;
  EXPECT_EQ(CheckDataError(run, form, dialogs), DataErrorAnswer::Continue);
  form.error = 2;
  EXPECT_EQ(CheckDataError(run, form, dialogs), DataErrorAnswer::Continue);
  form.error = 0;
  run.all_items_empty = false;
  EXPECT_EQ(CheckDataError(run, form, dialogs), DataErrorAnswer::Continue);
  EXPECT_TRUE(dialogs.shown.empty());
}

// Items: 0 タイトル, 1 題名, 2 本文, 3 投稿年月日.
class SpecialProcessingTest : public ::testing::Test {
 protected:
  SpecialProcessingTest() {
    run.board.title_item = 0;
    run.board.subject_item = 1;
    run.board.body_item = 2;
    run.board.postdate_item = 3;
    run.item_values = {u"", u"", u"", u""};
  }
  // These return references, so a test can set an item and read back what processing left in
  // place.
  std::u16string& title() { return run.item_values[0]; }
  std::u16string& subject() { return run.item_values[1]; }
  std::u16string& body() { return run.item_values[2]; }
  std::u16string& date() { return run.item_values[3]; }
  HarvestRunState run;
};

TEST_F(SpecialProcessingTest, DatDateForm) {
  struct Case {
    std::u16string value, expected;
  };
  // A date is zero-padded, given a weekday and cut to minutes; seconds are dropped. An empty,
  // unparsable or impossible date such as 2001/02/30 is kept after a zeroed prefix.
  const std::vector<Case> cases = {
      {u"2001/2/3 4:05", u"2001/02/03(土) 04:05"},
      {u"2001/02/04 23:59:30", u"2001/02/04(日) 23:59"},
      {u"2001/02/03", u"2001/02/03(土) 00:00"},
      {u"不明", u"0000/00/00(00) 不明"},
      {u"2001/02/30 10:00", u"0000/00/00(00) 2001/02/30 10:00"},
      {u"", u"0000/00/00(00) "},
  };
  // The first character of output.special turns on the date form.
  run.output.special = u"1";
  for (const auto& c : cases) {
    date() = c.value;
    ApplySpecialProcessing(run);
    EXPECT_EQ(date(), c.expected) << std::string(c.value.begin(), c.value.end());
  }
}

TEST_F(SpecialProcessingTest, FlagsOffChangeNothing) {
  subject() = u"S";
  body() = u"<b>S</b><a href=x>y</a>";
  date() = u"2001/2/3 4:05";
  run.board.special = u"0";
  // The second character turns on link removal. Only the a tags go, their text stays, and bold
  // tags and the date are untouched.
  run.output.special = u"01";  // only link removal
  ApplySpecialProcessing(run);
  EXPECT_EQ(title(), u"");
  EXPECT_EQ(body(), u"<b>S</b>y");
  EXPECT_EQ(date(), u"2001/2/3 4:05");
}

TEST_F(SpecialProcessingTest, SubjectLeavesTheBody) {
  // The first board flag removes the subject wrapped in bold tags wherever it appears in the body,
  // and leaves other bold text.
  run.board.special = u"1";
  subject() = u"Hello";
  body() = u"<b>Hello</b>text<b>Hello</b><b>Other</b>";
  ApplySpecialProcessing(run);
  EXPECT_EQ(body(), u"text<b>Other</b>");
}

TEST_F(SpecialProcessingTest, TitleFromHistoryBeforeSubject) {
  // The second board flag fills an empty title from topic_title, or else from the subject, which
  // then becomes topic_title; a title the page gave is kept.
  run.board.special = u"01";
  subject() = u"Subject 1";
  run.topic_title = u"Known topic";
  ApplySpecialProcessing(run);
  EXPECT_EQ(title(), u"Known topic");

  HarvestRunState fresh;
  fresh.board = run.board;
  fresh.item_values = {u"", u"Subject 1", u"", u""};
  ApplySpecialProcessing(fresh);
  EXPECT_EQ(fresh.item_values[0], u"Subject 1");
  EXPECT_EQ(fresh.topic_title, u"Subject 1");

  fresh.item_values = {u"Own title", u"Subject 2", u"", u""};
  ApplySpecialProcessing(fresh);
  EXPECT_EQ(fresh.item_values[0], u"Own title");
}

TEST_F(SpecialProcessingTest, LinkRemovalKeepsBrokenMarkup) {
  run.output.special = u"01";
  body() = u"see <a href=\"http://x/\">here</a> and <a href=broken";
  ApplySpecialProcessing(run);
  // An a tag with no closing > is left as it was.
  EXPECT_EQ(body(), u"see here and <a href=broken");
}

TEST_F(SpecialProcessingTest, TopicTitleIsTrimmedAndSetOnce) {
  title() = u"  First title  ";
  // topic_title takes the first title, trimmed of spaces, and later titles do not replace it.
  ApplySpecialProcessing(run);
  EXPECT_EQ(run.topic_title, u"First title");
  title() = u"Second title";
  ApplySpecialProcessing(run);
  EXPECT_EQ(run.topic_title, u"First title");
}

TEST_F(SpecialProcessingTest, AbsentItemsAreSkipped) {
  // The item indices are left unset and only one value exists, so with every flag on nothing is
  // changed.
  HarvestRunState bare;
  bare.board.special = u"11";
  bare.output.special = u"11";
  bare.item_values = {u"x"};
  ApplySpecialProcessing(bare);
  EXPECT_EQ(bare.item_values, (std::vector<std::u16string>{u"x"}));
  EXPECT_TRUE(bare.topic_title.empty());
}

}  // namespace
}  // namespace threadminder::testing
