/*
 * Tests the HTML pages written for viewing an output: the list page that links each part file to
 * its title index, the frame page that arranges list, index and message frames, the escaping of
 * file names found in the folder, the split-condition footer and the file order. Files are sorted
 * with SortFoundFiles first, since BuildListPage pairs a part with the index that sorts right
 * after it. Expected pages are spelled out in full, so any change of markup or spacing fails here.
 */
#include "view/view_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace threadminder {
namespace {

// Wraps bare names as files in no subfolder and puts them in the order BuildListPage expects.
std::vector<FoundFile> Sorted(std::vector<std::u16string> names) {
  std::vector<FoundFile> files;
  for (auto& name : names) files.push_back({u"", name});
  SortFoundFiles(files);
  return files;
}

// Opening of every expected list page: the title is the base name plus " INDEX", the charset
// x-sjis, then the list heading.
const std::u16string kHead =
    u"<HTML><HEAD><TITLE>topic INDEX</TITLE><META HTTP-EQUIV='Content-Type' "
    u"CONTENT='text/html; charset=x-sjis'></HEAD><BODY><SMALL>出力ファイル一覧</SMALL>";
// Head of the frame page; unlike the list page, its attributes use double quotes.
const std::u16string kFrameHead =
    u"<HTML><HEAD><TITLE>topic</TITLE><META HTTP-EQUIV=\"Content-Type\" "
    u"CONTENT=\"text/html; charset=x-sjis\"></HEAD>";
const std::u16string kNoFrames =
    u"<NOFRAMES><P>このページはフレームに対応したブラウザでのみアクセスできます。</P></NOFRAMES>"
    u"</HTML>";

// Expected FRAME tag for one frame name and source, with fixed scrolling and margin attributes.
std::u16string Frame(const std::u16string& name, const std::u16string& src) {
  return u"<FRAME NAME=\"" + name + u"\" SRC=\"" + src +
         u"\" SCROLLING=\"auto\" MARGINHEIGHT=\"5\" MARGINWIDTH=\"5\">";
}
// Expected FRAMESET opening; `kind` is COLS or ROWS and `sizes` the comma-separated widths or
// heights.
std::u16string Set(const std::u16string& kind, const std::u16string& sizes) {
  return u"<FRAMESET " + kind + u"=\"" + sizes + u"\" FRAMEBORDER=\"1\" FRAMESPACING=\"0\">";
}

TEST(ViewPages, CountSplitListsEachPartWithItsPairedIndex) {
  // The list, frame and unsuffixed files sit among the parts but produce no links when splitting.
  auto files =
      Sorted({u"topic_002_idx.html", u"topic_001.html", u"topic_002.html", u"topic_001_idx.html",
              u"topic_list.html", u"topic_index.html", u"topic.html"});
  // `true` marks a split output; the last argument becomes the footer text after the rule.
  ListPage page = BuildListPage(u"topic", files, true, u"1000件");
  EXPECT_EQ(page.text, kHead +
                           u"<BR><A HREF=\"topic_001.html\" TARGET='message'>001</A>"
                           u" (<A HREF=\"topic_001_idx.html\" TARGET='index'>idx</A>)"
                           u"<BR><A HREF=\"topic_002.html\" TARGET='message'>002</A>"
                           u" (<A HREF=\"topic_002_idx.html\" TARGET='index'>idx</A>)"
                           u"<BR><HR><SMALL>分割条件：1000件</SMALL></BODY></HTML>");
  // Counts and first names come from the paired rows: two message links, two index links, part 001
  // first.
  EXPECT_EQ(page.message_links, 2);
  EXPECT_EQ(page.index_links, 2);
  EXPECT_EQ(page.first_message, u"topic_001.html");
  EXPECT_EQ(page.first_index, u"topic_001_idx.html");
}

TEST(ViewPages, WithoutSplittingTheUnsuffixedFileIsListedAsMsgAndNoFooter) {
  auto files = Sorted({u"topic_idx.html", u"topic.html", u"topic_index.html"});
  // Without splitting the footer is left out, so the condition text is never shown.
  ListPage page = BuildListPage(u"topic", files, false, u"ignored");
  EXPECT_EQ(page.text, kHead +
                           u"<BR><A HREF=\"topic.html\" TARGET='message'>msg</A>"
                           u" (<A HREF=\"topic_idx.html\" TARGET='index'>idx</A>)"
                           u"</BODY></HTML>");
  EXPECT_EQ(page.first_index, u"topic_idx.html");
}

// topic_1000 sorts between topic_100.html and topic_100_idx.html, so the index of part 100
// is not paired and gets its own line labelled 100.
TEST(ViewPages, PrefixPartsBreakThePairing) {
  auto files = Sorted(
      {u"topic_100.html", u"topic_100_idx.html", u"topic_1000.html", u"topic_1000_idx.html"});
  // Guards the sort order the expected page depends on.
  ASSERT_EQ(files[1].name, u"topic_1000.html");
  ListPage page = BuildListPage(u"topic", files, true, u"1件");
  // Unpaired index files are listed after all message lines, each labelled with its part number.
  EXPECT_EQ(page.text, kHead +
                           u"<BR><A HREF=\"topic_100.html\" TARGET='message'>100</A>"
                           u"<BR><A HREF=\"topic_1000.html\" TARGET='message'>1000</A>"
                           u" (<A HREF=\"topic_1000_idx.html\" TARGET='index'>idx</A>)"
                           u"<BR>index(<A HREF=\"topic_100_idx.html\" TARGET='index'>100</A>)"
                           u"<BR><HR><SMALL>分割条件：1件</SMALL></BODY></HTML>");
}

TEST(ViewPages, AnUnpairedUnsplitIndexGetsAnEmptyLabel) {
  auto files = Sorted({u"topic_idx.html"});
  // With no part number in the name, the unpaired index label is empty.
  ListPage page = BuildListPage(u"topic", files, false, u"");
  EXPECT_EQ(page.text, kHead +
                           u"<BR>index(<A HREF=\"topic_idx.html\" TARGET='index'></A>)"
                           u"</BODY></HTML>");
}

// A file dropped into the output folder by someone else must stay inside its attribute and
// its label must stay text.
TEST(ViewPages, ForeignNamesCannotBreakThePage) {
  struct Case {
    std::u16string name;
    std::u16string href;
  } cases[] = {
      {u"a\"b", u"a&quot;b"},
      {u"<x>", u"&lt;x&gt;"},
      {u"a&b c", u"a%26b%20c"},
      {u"50% 'q'=(1)+2;#!$", u"50%25%20%27q%27%3d%281%29%2b2%3b%23%21%24"},
      {u"日本語.html", u"日本語.html"},
  };
  // Double quotes and angle brackets become entities; ampersand, space, apostrophe and other
  // punctuation become lowercase percent escapes; non-ASCII letters stay as they are.
  for (const auto& c : cases) EXPECT_EQ(EscapeFileNameForPage(c.name), c.href);

  // In the page both the link and its label (the name without prefix and extension) carry entity
  // escapes, so no tag is opened; the footer appears with an empty condition because splitting is
  // on.
  auto files = Sorted({u"topic_\"><b>x.html"});
  ListPage page = BuildListPage(u"topic", files, true, u"");
  EXPECT_EQ(page.text, kHead +
                           u"<BR><A HREF=\"topic_&quot;&gt;&lt;b&gt;x.html\" "
                           u"TARGET='message'>&quot;&gt;&lt;b&gt;x</A>"
                           u"<BR><HR><SMALL>分割条件：</SMALL></BODY></HTML>");
}

TEST(ViewPages, FrameBodiesByLayoutAndPlacement) {
  // Shared frames: message shows the first part, index its title index, list the list page.
  const std::u16string m = Frame(u"message", u"topic_001.html");
  const std::u16string i = Frame(u"index", u"topic_001_idx.html");
  const std::u16string l = Frame(u"list", u"topic_list.html");
  const std::u16string z = u"</FRAMESET>";
  // Without multiple parts there is no list frame, and the index goes left at 200 or below at 150.
  // With parts and the index on the left, the list sits above it in a 100-high pane of the left
  // column; with the index at the bottom, a 120-wide list column stands beside the message and
  // index rows.
  struct Case {
    bool multi;
    IndexPlacement placement;
    std::u16string body;
  } cases[] = {
      {false, IndexPlacement::None, Set(u"COLS", u"*") + m + z},
      {false, IndexPlacement::Left, Set(u"COLS", u"200,*") + i + m + z},
      {false, IndexPlacement::Bottom, Set(u"ROWS", u"*,150") + m + i + z},
      {true, IndexPlacement::None, Set(u"COLS", u"120,*") + l + m + z},
      {true, IndexPlacement::Left,
       Set(u"COLS", u"200,*") + Set(u"ROWS", u"100,*") + l + i + z + m + z},
      {true, IndexPlacement::Bottom,
       Set(u"COLS", u"120,*") + l + Set(u"ROWS", u"*,150") + m + i + z + z},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        BuildFramePage(u"topic", u"topic_001.html", u"topic_001_idx.html", c.multi, c.placement),
        kFrameHead + c.body + kNoFrames);
  }
  // No title-index file: an empty SRC, never a missing attribute.
  EXPECT_EQ(BuildFramePage(u"topic", u"", u"", false, IndexPlacement::None),
            kFrameHead + Set(u"COLS", u"*") + Frame(u"message", u"") + z + kNoFrames);
}

TEST(ViewPages, SplitConditionNamesTheSelectedKind) {
  // The count and size fields are set once; each case only changes which kind the text reports.
  MainSettings form;
  form.devidecnt = u"1000";
  form.devidefilesize = u"512";
  // Kind 0 reports the count with its unit, kind 1 the day, week or month label chosen by the date
  // kind, kind 2 the size in KB; an unknown kind or date kind gives an empty text.
  struct Case {
    int kind, date_kind;
    std::u16string text;
  } cases[] = {{0, 0, u"1000件"}, {1, 0, u"日別"}, {1, 1, u"週別"}, {1, 2, u"月別"},
               {2, 0, u"512KB"},  {-1, 0, u""},    {1, 7, u""}};
  for (const auto& c : cases) {
    form.devidekind = c.kind;
    form.devidedatekind = c.date_kind;
    EXPECT_EQ(SplitConditionText(form), c.text);
  }
}

TEST(ViewPages, SortIgnoresAsciiCaseAndKeepsFolderFirst) {
  std::vector<FoundFile> files = {{u"", u"Topic_002.html"},
                                  {u"", u"topic_001.HTML"},
                                  {u"sub/", u"topic_000.html"},
                                  {u"", u"TOPIC.html"}};
  // Folder is compared first, so the file in "sub/" ends last; names compare without ASCII case,
  // and '.' sorting below '_' puts TOPIC.html before the numbered parts.
  SortFoundFiles(files);
  EXPECT_EQ(files[0].name, u"TOPIC.html");
  EXPECT_EQ(files[1].name, u"topic_001.HTML");
  EXPECT_EQ(files[2].name, u"Topic_002.html");
  EXPECT_EQ(files[3].folder, u"sub/");
}

}  // namespace
}  // namespace threadminder
