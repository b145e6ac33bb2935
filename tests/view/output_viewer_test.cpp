/*
 * Tests Command_View_Click, the view command that opens what the form's output setting produced.
 * With devide or createtitleindex on, it searches the output folder for the family of output
 * files. It then writes a list page and a frame page beside them and opens the frame page.
 * Otherwise it opens the output file according to its extension. Dialogs, event pump and shell are
 * fakes, so each test checks the pages on disk, the boxes shown and the shell calls made.
 */
#include "view/output_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::FakeEventPump;
using testing::RecordingDialogs;
using testing::TempDir;

// Records each request as the kind of opening plus the path, and answers every one with succeed,
// so a failed start can be simulated.
class RecordingShell : public Shell {
 public:
  struct Call {
    std::string how;
    std::u16string path;
  };
  std::vector<Call> calls;
  bool succeed = true;
  bool Open(std::u16string_view path) override { return Record("open", path); }
  bool OpenInEditor(std::u16string_view path) override { return Record("editor", path); }
  bool OpenFolder(std::u16string_view path) override { return Record("folder", path); }

 private:
  bool Record(const char* how, std::u16string_view path) {
    calls.push_back({how, std::u16string(path)});
    return succeed;
  }
};

// A fresh temporary folder and a form whose outfile is topic.html inside it, with devidecnt and
// devidefilesize "1000" and mark "html"; each test changes only what it needs before Click.
struct Viewer {
  TempDir dir;
  MainSettings form;
  RecordingDialogs dialogs;
  FakeEventPump pump;
  RecordingShell shell;

  Viewer() {
    form.outfile = dir.dir() + u"topic.html";
    form.devidecnt = u"1000";
    form.devidefilesize = u"1000";
    form.output.mark = u"html";
  }
  // Runs the command once against this fixture; it may rewrite form.outfile, as the
  // missing-extension test shows.
  void Click() { Command_View_Click(form, dialogs, pump, shell); }
  // Only the box texts, in the order shown, so whole message sequences can be compared.
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const auto& box : dialogs.Boxes()) texts.push_back(box.text);
    return texts;
  }
};

// The pages are Shift_JIS with one CR LF; the Japanese parts are spelled out as bytes here.
const std::string kSjisFileList =
    "\x8f\x6f\x97\xcd\x83\x74\x83\x40\x83\x43\x83\x8b\x88\xea\x97\x97";
const std::string kSjisCondition = "\x95\xaa\x8a\x84\x8f\xf0\x8c\x8f\x81\x46";  // 分割条件：
const std::string kSjisKen = "\x8c\x8f";                                        // 件

// With two split parts that each have an _idx page, the list page links every numbered part in
// order, with message and index frames as targets. other.html is left out because it does not
// start with the output's stem. The frame page opens on part 001 and its index, and the condition
// line ends with the form's "1000".
TEST(OutputViewer, CountSplitWithIndexWritesBothPagesAndOpensTheFramePage) {
  Viewer v;
  v.form.devide = true;
  v.form.createtitleindex = true;
  for (const char* name : {"topic_001.html", "topic_001_idx.html", "topic_002.html",
                           "topic_002_idx.html", "other.html"})
    v.dir.Write(name, "x");
  // The one yes/no answer is used by the layout question; yes puts the index column on the left,
  // with the list above the index.
  v.dialogs.yes_no_answers = {true};  // index on the left
  v.Click();

  EXPECT_EQ(v.dir.Read("topic_list.html"),
            "<HTML><HEAD><TITLE>topic INDEX</TITLE><META HTTP-EQUIV='Content-Type' "
            "CONTENT='text/html; charset=x-sjis'></HEAD><BODY><SMALL>" +
                kSjisFileList +
                "</SMALL><BR><A HREF=\"topic_001.html\" TARGET='message'>001</A> (<A "
                "HREF=\"topic_001_idx.html\" TARGET='index'>idx</A>)<BR><A "
                "HREF=\"topic_002.html\" TARGET='message'>002</A> (<A "
                "HREF=\"topic_002_idx.html\" TARGET='index'>idx</A>)<BR><HR><SMALL>" +
                kSjisCondition + "1000" + kSjisKen + "</SMALL></BODY></HTML>\r\n");
  // Every FRAME tag shares this tail after its SRC, so the expected head is built from it.
  const std::string src_end = "\" SCROLLING=\"auto\" MARGINHEIGHT=\"5\" MARGINWIDTH=\"5\">";
  std::string frame = v.dir.Read("topic_index.html");
  EXPECT_TRUE(frame.starts_with(
      "<HTML><HEAD><TITLE>topic</TITLE><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
      "charset=x-sjis\"></HEAD><FRAMESET COLS=\"200,*\" FRAMEBORDER=\"1\" FRAMESPACING=\"0\">"
      "<FRAMESET ROWS=\"100,*\" FRAMEBORDER=\"1\" FRAMESPACING=\"0\"><FRAME NAME=\"list\" "
      "SRC=\"topic_list.html" +
      src_end + "<FRAME NAME=\"index\" SRC=\"topic_001_idx.html" + src_end +
      "</FRAMESET><FRAME NAME=\"message\" SRC=\"topic_001.html" + src_end +
      "</FRAMESET><NOFRAMES><P>"))
      << frame;
  EXPECT_TRUE(frame.ends_with("</P></NOFRAMES></HTML>\r\n"));
  // The notice in NOFRAMES is Shift_JIS. Finding it in the decoded page at the byte offset just
  // after "<NOFRAMES><P>" (13 bytes) works because everything before it is ASCII, so byte and
  // character offsets agree.
  EXPECT_EQ(
      DecodeSjis(frame).find(u"このページはフレームに対応したブラウザでのみアクセスできます。"),
      frame.find("<NOFRAMES><P>") + 13);

  ASSERT_EQ(v.dialogs.Boxes().size(), 1u);
  EXPECT_EQ(v.dialogs.Boxes()[0].text,
            u"題名のインデックスファイルを左に表示しますか？\r\n"
            u"「はい」の時左に「いいえ」の時は下に表示します");
  // The question box comes with one beep.
  EXPECT_EQ(v.dialogs.beeps, 1);
  ASSERT_EQ(v.shell.calls.size(), 1u);
  EXPECT_EQ(v.shell.calls[0].how, "open");
  // Only the frame page is opened, by the default opener, with its full path.
  EXPECT_EQ(v.shell.calls[0].path, v.dir.dir() + u"topic_index.html");
}

// Without splitting, the family is the output file and its _idx page, and no list page is made, so
// an older list page stays as it was. Yes gives a 200-wide index column left of the message. No
// gives the message above a 150-high index row.
TEST(OutputViewer, IndexWithoutSplittingWritesNoListPageAndAsksWhereTheIndexGoes) {
  for (bool left : {true, false}) {
    Viewer v;
    v.form.createtitleindex = true;
    v.dir.Write("topic.html", "x");
    v.dir.Write("topic_idx.html", "x");
    v.dir.Write("topic_list.html", "old");  // an earlier page is neither listed nor rewritten
    v.dialogs.yes_no_answers = {left};
    v.Click();
    EXPECT_EQ(v.dir.Read("topic_list.html"), "old");
    std::string frame = v.dir.Read("topic_index.html");
    EXPECT_NE(frame.find(left ? "COLS=\"200,*\"" : "ROWS=\"*,150\""), std::string::npos) << left;
    EXPECT_LT(frame.find(left ? "\"index\"" : "\"message\""),
              frame.find(left ? "\"message\"" : "\"index\""));
    EXPECT_EQ(frame.find("\"list\""), std::string::npos);
    ASSERT_EQ(v.shell.calls.size(), 1u);
  }
}

// A split with a single part still gets a list page, but its frame page is one column without a
// list frame, and no box is shown.
TEST(OutputViewer, OneSplitPartUsesTheSingleFileLayoutWithoutAQuestion) {
  Viewer v;
  v.form.devide = true;
  v.dir.Write("topic_001.html", "x");
  v.Click();
  EXPECT_NE(v.dir.Read("topic_list.html").find("topic_001.html"), std::string::npos);
  std::string frame = v.dir.Read("topic_index.html");
  EXPECT_NE(frame.find("<FRAMESET COLS=\"*\""), std::string::npos);
  EXPECT_EQ(frame.find("\"list\""), std::string::npos);
  EXPECT_TRUE(v.dialogs.Boxes().empty());
}

// An outfile with no extension gets "." plus the mark, written back into the form, and the pages
// are named from the new value.
TEST(OutputViewer, AnOutputNameWithoutExtensionGetsTheMark) {
  Viewer v;
  v.form.devide = true;
  v.form.outfile = v.dir.dir() + u"topic";
  v.dir.Write("topic_001.html", "x");
  v.Click();
  EXPECT_EQ(v.form.outfile, v.dir.dir() + u"topic.html");
  EXPECT_TRUE(std::filesystem::exists(v.dir.path() / "topic_index.html"));
}

// A relative or empty path fails the full-path check, and a path ending in "/" has no file name to
// build a family from. Each is refused with its one message and nothing is opened.
TEST(OutputViewer, PathsThatCannotNameAFamilyAreRefused) {
  struct Case {
    std::u16string outfile;
    std::u16string message;
  } cases[] = {
      {u"topic.html", u"出力ファイル名をフルパスで指定してください"},
      {u"", u"出力ファイル名をフルパスで指定してください"},
      {u"/tmp/out/", u"正しい出力ファイル名を指定してください"},
  };
  for (const auto& c : cases) {
    Viewer v;
    v.form.devide = true;
    v.form.outfile = c.outfile;
    v.Click();
    EXPECT_EQ(v.Messages(), std::vector<std::u16string>{c.message});
    EXPECT_TRUE(v.shell.calls.empty());
  }
}

// The folder search fails (no such folder): Abort must leave everything unopened; Ignore
// falls back to the output file, which is missing.
TEST(OutputViewer, AnAbortedSearchOpensNothing) {
  // The default answer is Abort, so the failed search ends the command after its single error box.
  Viewer v;
  v.form.devide = true;
  v.form.outfile = v.dir.dir() + u"gone/topic.html";
  v.Click();
  ASSERT_EQ(v.dialogs.Boxes().size(), 1u);
  EXPECT_EQ(v.dialogs.Boxes()[0].kind, RecordingDialogs::Kind::AbortRetryIgnore);
  EXPECT_TRUE(v.shell.calls.empty());

  Viewer w;
  w.form.devide = true;
  w.form.outfile = w.dir.dir() + u"gone/topic.html";
  // Ignore carries on as if nothing were found; the fallback finds the output file missing and a
  // second box says so.
  w.dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Ignore};
  w.Click();
  ASSERT_EQ(w.dialogs.Boxes().size(), 2u);
  EXPECT_EQ(w.dialogs.Boxes()[1].text, u"ファイルが存在しません");
  EXPECT_TRUE(w.shell.calls.empty());
}

// Plain output opens by extension, whatever its case: txt, dat, csv, tab and asc go to the editor,
// and htm and html go to the default opener. Any other extension, or a missing file, is refused
// with a message.
TEST(OutputViewer, PlainOutputOpensByItsExtension) {
  struct Case {
    const char* file;
    bool create;
    const char* how;  // "" when refused
    std::u16string message;
  } cases[] = {
      {"log.TXT", true, "editor", u""},
      {"log.dat", true, "editor", u""},
      {"log.csv", true, "editor", u""},
      {"log.Tab", true, "editor", u""},
      {"log.asc", true, "editor", u""},
      {"log.HTM", true, "open", u""},
      {"log.html", true, "open", u""},
      {"log.log", true, "", u"正しいファイルが指定されていません"},
      {"log.html", false, "", u"ファイルが存在しません"},
  };
  for (const auto& c : cases) {
    Viewer v;
    v.form.outfile = v.dir.dir() + FromUtf8(c.file);
    if (c.create) v.dir.Write(c.file, "x");
    v.Click();
    // An empty how marks a refused case.
    if (*c.how == '\0') {
      EXPECT_EQ(v.Messages(), std::vector<std::u16string>{c.message}) << c.file;
      EXPECT_TRUE(v.shell.calls.empty());
    } else {
      EXPECT_TRUE(v.dialogs.Boxes().empty()) << c.file;
      ASSERT_EQ(v.shell.calls.size(), 1u);
      EXPECT_EQ(v.shell.calls[0].how, c.how) << c.file;
      EXPECT_EQ(v.shell.calls[0].path, v.form.outfile);
    }
  }
}

// When the search finds no part, it falls back to the output file, which is missing here. Only
// that message shows, and no frame page is written.
TEST(OutputViewer, NoMatchingFileFallsBackToTheOutputFile) {
  Viewer v;
  v.form.devide = true;
  v.dir.Write("other.html", "x");
  v.Click();
  EXPECT_EQ(v.Messages(), std::vector<std::u16string>{u"ファイルが存在しません"});
  EXPECT_FALSE(std::filesystem::exists(v.dir.path() / "topic_index.html"));
}

// When the shell reports failure, the command shows one box with the error icon.
TEST(OutputViewer, AFailedStartIsReported) {
  Viewer v;
  v.dir.Write("topic.html", "x");
  v.shell.succeed = false;
  v.Click();
  ASSERT_EQ(v.dialogs.Boxes().size(), 1u);
  EXPECT_EQ(v.dialogs.Boxes()[0].icon, DialogIcon::Error);
}

}  // namespace
}  // namespace threadminder
