/*
 * Tests the history actions that hand an entry's output file, topic address or output folder to a
 * Shell. ScriptedShell records each call as a how-plus-path string and answers from a queue, which
 * lets the tests drive the fallbacks. A failed Open leads to the editor, and a failed folder open
 * leads to the file manager and then a message. OpenHistoryOutput's choice between the frame page
 * and a split data file is checked with files whose modification times Place sets.
 */
#include "view/history_open.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;
using testing::RecordingDialogs;
using testing::TempDir;

// Records what was opened how; answers from a queue (true when it runs dry).
class ScriptedShell : public Shell {
 public:
  std::vector<std::string> calls;  // "open PATH", "editor PATH", "folder PATH"
  // Results for successive calls; once the queue is empty, every call succeeds.
  std::deque<bool> answers;
  bool Open(std::u16string_view path) override { return Record("open ", path); }
  bool OpenInEditor(std::u16string_view path) override { return Record("editor ", path); }
  bool OpenFolder(std::u16string_view path) override { return Record("folder ", path); }

 private:
  bool Record(const char* how, std::u16string_view path) {
    calls.push_back(how + ToUtf8(path));
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// A file in the folder, modified `age` seconds before one fixed moment.
void Place(const TempDir& dir, const std::string& name, int age) {
  // Taken once per process, so ages placed in different cases share one reference moment and
  // compare exactly.
  static const fs::file_time_type moment = fs::file_time_type::clock::now();
  const fs::path file = dir.Write(name, "x");
  fs::last_write_time(file, moment - std::chrono::seconds(age));
}

TEST(OpenHistoryOutputTest, ChoosesTheFramePageOrTheNewerDataFile) {
  struct Case {
    const char* name;
    std::u16string outfile, devide, devidekind, file_seq, createtitleindex;
    // Ages are seconds before that moment, so a smaller age means a newer file.
    std::vector<std::pair<std::string, int>> files;  // name, age in seconds
    std::string opened;                              // "" when nothing may open
  };
  // The frame page is the output stem plus _index.html, whatever the output extension. The data
  // file adds the split number: zero-padded to three digits for kind 0, to four for kind 2, and as
  // stored for kind 1, e.g. 7 gives log_007.html. The data file opens only when strictly newer,
  // and an empty split kind uses the output name itself.
  const Case cases[] = {
      {"data file strictly newer",
       u"log.html",
       u"1",
       u"0",
       u"7",
       u"0",
       {{"log_index.html", 20}, {"log_007.html", 10}},
       "log_007.html"},
      {"same time: the frame page",
       u"log.html",
       u"1",
       u"0",
       u"7",
       u"0",
       {{"log_index.html", 10}, {"log_007.html", 10}},
       "log_index.html"},
      {"frame page newer",
       u"log.html",
       u"1",
       u"0",
       u"7",
       u"0",
       {{"log_index.html", 5}, {"log_007.html", 10}},
       "log_index.html"},
      {"only the data file",
       u"log.html",
       u"1",
       u"0",
       u"7",
       u"0",
       {{"log_007.html", 10}},
       "log_007.html"},
      {"only the frame page",
       u"log.html",
       u"1",
       u"0",
       u"7",
       u"0",
       {{"log_index.html", 10}},
       "log_index.html"},
      {"an earlier part does not count",
       u"log.html",
       u"1",
       u"0",
       u"7",
       u"0",
       {{"log_006.html", 1}, {"log_index.html", 10}},
       "log_index.html"},
      {"format-1 entry: no suffix",
       u"log.html",
       u"1",
       u"",
       u"7",
       u"",
       {{"log_index.html", 20}, {"log.html", 10}, {"log_007.html", 1}},
       "log.html"},
      {"by date: the number as stored",
       u"log.html",
       u"1",
       u"1",
       u"20240506",
       u"0",
       {{"log_index.html", 20}, {"log_20240506.html", 10}},
       "log_20240506.html"},
      {"by size: four digits",
       u"log.html",
       u"1",
       u"2",
       u"3",
       u"0",
       {{"log_index.html", 20}, {"log_0003.html", 10}},
       "log_0003.html"},
      {"DAT output: the viewer's page is still .html",
       u"log.dat",
       u"1",
       u"0",
       u"2",
       u"0",
       {{"log_index.html", 5}, {"log_index.dat", 1}, {"log_002.dat", 10}},
       "log_index.html"},
      {"not split, with title index",
       u"log.txt",
       u"0",
       u"0",
       u"1",
       u"1",
       {{"log_index.html", 5}, {"log.txt", 10}},
       "log_index.html"},
      {"not split, no title index: the frame page is not looked at",
       u"log.txt",
       u"0",
       u"0",
       u"1",
       u"0",
       {{"log_index.html", 5}, {"log.txt", 10}},
       "log.txt"},
      {"neither exists", u"log.html", u"1", u"0", u"7", u"0", {{"log_001.html", 1}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, age] : c.files) Place(dir, name, age);
    HistoryEntry e;
    // outfile is the folder text plus a relative name, and the expected path joins the same parts,
    // so dir.dir() must end with a separator.
    e.outfile = dir.dir() + c.outfile;
    e.devide = c.devide;
    e.devidekind = c.devidekind;
    e.file_seq = c.file_seq;
    e.createtitleindex = c.createtitleindex;
    RecordingDialogs dialogs;
    ScriptedShell shell;
    const bool opened = OpenHistoryOutput(e, dialogs, shell);
    // When neither candidate exists, the shell is never called and a not-found error box is shown.
    if (c.opened.empty()) {
      EXPECT_FALSE(opened);
      EXPECT_TRUE(shell.calls.empty());
      ASSERT_EQ(dialogs.Boxes().size(), 1u);
      EXPECT_EQ(dialogs.Boxes()[0].title, u"Threadminder");
      EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
      EXPECT_EQ(dialogs.Boxes()[0].text, u"ファイルが存在しません");
    } else {
      EXPECT_TRUE(opened);
      EXPECT_TRUE(dialogs.shown.empty());
      // Exactly one Open call is made, with the full path of the chosen file.
      EXPECT_EQ(shell.calls, std::vector<std::string>{"open " + (dir.path() / c.opened).string()});
    }
  }
}

TEST(OpenHistoryOutputTest, EditorWhenTheDefaultApplicationFails) {
  TempDir dir;
  Place(dir, "log.dat", 1);
  HistoryEntry e;
  e.outfile = dir.dir() + u"log.dat";
  e.devide = u"0";
  const std::string path = (dir.path() / "log.dat").string();
  for (bool editor_starts : {true, false}) {
    RecordingDialogs dialogs;
    ScriptedShell shell;
    // The default application fails, then the editor succeeds or fails, and the return value
    // follows the editor.
    shell.answers = {false, editor_starts};
    EXPECT_EQ(OpenHistoryOutput(e, dialogs, shell), editor_starts);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"open " + path, "editor " + path}));
    EXPECT_TRUE(dialogs.shown.empty());  // nothing defined to say
  }
}

TEST(OpenHistoryOutputTest, NameWithoutExtensionIsRefused) {
  // A dot only in a folder name does not count as an extension, and the empty name is refused the
  // same way.
  for (const char16_t* outfile : {u"/data/log", u"/data.d/log", u""}) {
    HistoryEntry e;
    e.outfile = outfile;
    e.devide = u"1";
    RecordingDialogs dialogs;
    ScriptedShell shell;
    EXPECT_FALSE(OpenHistoryOutput(e, dialogs, shell));
    EXPECT_TRUE(shell.calls.empty());
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].title, u"Threadminderエラー");
    EXPECT_EQ(dialogs.Boxes()[0].text, u"出力ファイル名が不正なためファイルを開けません");
  }
}

TEST(OpenHistoryTopicTest, OnlyWebAddressesAreOpened) {
  struct Case {
    std::u16string url1, url2;
    std::string opened;  // "" when refused
  };
  // Only http and https addresses, in any letter case, are opened. The address is url1, the last
  // message number and url2 joined, e.g. ?mid= plus 250 plus &x=1. Other schemes, plain paths, a
  // bare scheme and the empty address are refused without a shell call.
  const Case cases[] = {
      {u"http://127.0.0.1/t?mid=", u"&x=1", "open http://127.0.0.1/t?mid=250&x=1"},
      {u"HTTPS://example.jp/t/", u"", "open HTTPS://example.jp/t/250"},
      {u"file:///etc/passwd#", u"", ""},
      {u"javascript:alert(1)//", u"", ""},
      {u"/home/user/topic", u"", ""},
      {u"http:/", u"", ""},
      {u"", u"", ""},
  };
  for (const auto& c : cases) {
    HistoryEntry e;
    e.url1 = c.url1;
    e.last_msg_no = u"250";
    e.url2 = c.url2;
    ScriptedShell shell;
    EXPECT_EQ(OpenHistoryTopic(e, shell), !c.opened.empty()) << ToUtf8(c.url1);
    EXPECT_EQ(shell.calls,
              c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
  }
}

TEST(OpenHistoryFolderTest, DefaultApplicationThenFileManagerThenMessage) {
  struct Case {
    std::deque<bool> answers;
    std::vector<std::string> calls;
    bool message;
  };
  // Shell answers are listed in call order. The folder of outfile, with its trailing separator,
  // goes first to the default application and then to the file manager. Only when both fail is the
  // error box shown and false returned.
  const Case cases[] = {
      {{true}, {"open /data/out/"}, false},
      {{false, true}, {"open /data/out/", "folder /data/out/"}, false},
      {{false, false}, {"open /data/out/", "folder /data/out/"}, true},
  };
  for (const auto& c : cases) {
    HistoryEntry e;
    e.outfile = u"/data/out/log.html";
    RecordingDialogs dialogs;
    ScriptedShell shell;
    shell.answers = c.answers;
    EXPECT_EQ(OpenHistoryFolder(e, dialogs, shell), !c.message);
    EXPECT_EQ(shell.calls, c.calls);
    ASSERT_EQ(dialogs.Boxes().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(dialogs.Boxes()[0].title, u"Threadminder");
      EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
      EXPECT_EQ(dialogs.Boxes()[0].text, u"開けませんでした");
    }
  }
}

}  // namespace
}  // namespace threadminder
