// Links between split files and reply links into the file that holds the message replied to.
#include "harvest/output_links.h"

#include <gtest/gtest.h>

#include "harvest/run_fixture.h"

namespace threadminder {
namespace {

using testing::Footer;
using testing::SjisLines;

TEST(LinkReplies, PointsEachReplyAtTheFileOfItsMessage) {
  // Two messages per file; message 12 is the second of file 6 (11, 12), so 9 is in file 5 and
  // 13 will be in file 7.
  MainSettings form;
  form.outfile = u"/o/topic.html";
  form.devide = true;
  form.devidekind = 0;
  form.devidecnt = u"2";
  HarvestRunState run;
  run.msg_no = 12;
  run.file_seq = 6;
  run.file_count = 2;
  const std::u16string tmpl = u"<@SYS_REPLY_LINKS><@BODY>";
  struct {
    std::u16string expanded, expected;
  } cases[] = {
      {u"<a href=\"#9\">&gt;&gt;9</a> ok", u"<a href=\"topic_005.html#9\">&gt;&gt;9</a> ok"},
      {u"<A HREF=\"read?mid=9\" target=_blank>&gt;&gt;9</A>",
       u"<a href=\"topic_005.html#9\">&gt;&gt;9</a>"},
      {u"see &gt;&gt;11, ＞＞13",
       u"see <a href=\"#11\">&gt;&gt;11</a>, "
       u"<a href=\"topic_007.html#13\">＞＞13</a>"},
      {u"&gt;&gt;9-10", u"<a href=\"topic_005.html#9\">&gt;&gt;9</a>-10"},
      // Only a link that is nothing but the reply mark is redirected.
      {u"<a href=\"x\">about &gt;&gt;9</a>", u"<a href=\"x\">about &gt;&gt;9</a>"},
      {u"<img alt=\"&gt;&gt;9\">", u"<img alt=\"&gt;&gt;9\">"},
      {u"<a href=\"x\">&gt;&gt;9", u"<a href=\"x\">&gt;&gt;9"},
      // Not a message number.
      {u"&gt;&gt;0 &gt;&gt;x &gt;&gt;1234567890", u"&gt;&gt;0 &gt;&gt;x &gt;&gt;1234567890"},
      {u"&gt;&gt;1", u"<a href=\"topic_001.html#1\">&gt;&gt;1</a>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkReplies(tmpl, c.expanded, run, form), c.expected);
  }
  // The split reads its count as written: 2.6 still puts two messages in each file.
  MainSettings fractional = form;
  fractional.devidecnt = u"2.6";
  EXPECT_EQ(LinkReplies(tmpl, u"&gt;&gt;9", run, fractional),
            u"<a href=\"topic_005.html#9\">&gt;&gt;9</a>");
  // Before the first file of the series (a topic read from message 50 on): this file.
  HarvestRunState late = run;
  late.msg_no = 50;
  late.file_seq = 1;
  late.file_count = 1;
  EXPECT_EQ(LinkReplies(tmpl, u"&gt;&gt;3", late, form), u"<a href=\"#3\">&gt;&gt;3</a>");
  // Without the tag nothing changes.
  EXPECT_EQ(LinkReplies(u"<@BODY>", u"&gt;&gt;9", run, form), u"&gt;&gt;9");
  // Anchors carry the board's digit count; without a count split every reply is in this file.
  run.board.msg_keta = 4;
  form.devidekind = 1;
  EXPECT_EQ(LinkReplies(tmpl, u"&gt;&gt;9", run, form), u"<a href=\"#0009\">&gt;&gt;9</a>");
}

// Plain text is copied in runs between characters that may start a mark; a mark right after
// such a character, or one that only looks like a mark, must still be read where it starts.
TEST(LinkReplies, FindsMarksRightAfterCharactersThatOnlyLookLikeOne) {
  MainSettings form;
  HarvestRunState run;
  const std::u16string tmpl = u"<@SYS_REPLY_LINKS><@BODY>";
  struct {
    std::u16string expanded, expected;
  } cases[] = {
      {u"&&gt;&gt;5", u"&<a href=\"#5\">&gt;&gt;5</a>"},
      {u"&amp;&gt;&gt;5 ＞&gt;&gt;6",
       u"&amp;<a href=\"#5\">&gt;&gt;5</a> ＞<a href=\"#6\">&gt;&gt;6</a>"},
      {u"≫≫7≫", u"≫<a href=\"#7\">≫7</a>≫"},
      {u"a＞＞", u"a＞＞"},
      {u"x<b>&gt;&gt;8</b>y", u"x<b><a href=\"#8\">&gt;&gt;8</a></b>y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkReplies(tmpl, c.expanded, run, form), c.expected);
  }
}

class NeighbourFiles : public testing::RunFixture {};

TEST_F(NeighbourFiles, EachSplitFileLinksToTheFilesBeforeAndAfterIt) {
  dir.Write("links.out",
            SjisLines(u"[basic]\nname=Links\nmark=txt\n"
                      u"[html1]\nPREV=<@SYS_PREV_FILENAME>;\n"
                      u"[html2]\n<@SYS_MSG_NUM>;\n"
                      u"[html3]\nNEXT=<@SYS_NEXT_FILENAME>;PREV=<@SYS_PREV_FILENAME>\n"));
  form.output = {u"links.out", u"Links", u"txt"};
  form.devide = true;
  form.devidekind = 0;
  form.devidecnt = u"2";
  form.to = u"5";
  ServeRange(1, 5);
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(Out("log_001.txt"), "PREV=;1;2;" + Footer("NEXT=log_002.txt;PREV="));
  EXPECT_EQ(Out("log_002.txt"),
            "PREV=log_001.txt;3;4;" + Footer("NEXT=log_003.txt;PREV=log_001.txt"));
  // The last file does not know its successor yet; the run that continues the series fills it.
  EXPECT_EQ(Out("log_003.txt"), "PREV=log_002.txt;5;" + Footer("NEXT=;PREV=log_002.txt"));
  form.to = u"7";
  ServeRange(6, 7);
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(Out("log_003.txt"), "PREV=log_002.txt;5;" + std::string(200, ' ') + "6;" +
                                    Footer("NEXT=log_004.txt;PREV=log_002.txt"));
  EXPECT_EQ(Out("log_004.txt"), "PREV=log_003.txt;7;" + Footer("NEXT=;PREV=log_003.txt"));
}

}  // namespace
}  // namespace threadminder
