// tmind history and its entry options, over a home folder in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/tmind_commands.h"
#include "core/section_file.h"
#include "support/fake_seams.h"
#include "support/history_entries.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;
using testing::FakeClock;
using testing::RecordingDialogs;
using testing::TempDir;

// What one tmind history invocation produced: its exit status and the text written to stdout and
// stderr.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Builds a full entry whose URL and output file carry the title, so entries can be told apart.
// Messages 1..250 with 125 seconds in total for 250 messages give the 0.50 s average that the
// detail view shows, and devide with devidecnt 100 shows as a split every 100 messages.
HistoryEntry Topic(const char16_t* title, const char16_t* date, const char16_t* bbs_file) {
  HistoryEntry e;
  e.url1 = u"http://127.0.0.1/board/read?topic=" + std::u16string(title) + u"&mid=";
  e.url2 = u"&enc=euc";
  e.from = u"1";
  e.to = u"250";
  e.maxmsg = u"0";
  e.bbs_file = bbs_file;
  e.out_file = u"text.out";
  e.outfile = u"/data/" + std::u16string(title) + u".txt";
  e.topictofilename = u"0";
  e.createtitleindex = u"1";
  e.nooutblank = u"0";
  e.devide = u"1";
  e.devidekind = u"0";
  e.devidecnt = u"100";
  e.file_seq = u"3";
  e.file_count = u"50";
  e.devidedatekind = u"0";
  e.devidefilesize = u"1000";
  e.bbs_name = u"デモ掲示板";
  e.topic_title = title;
  e.last_msg_no = u"250";
  e.last_date = date;
  e.total_count = u"250";
  e.total_seconds = u"125";
  return e;
}

// record.dat in file order old, new, mid: listed new (1), mid (2), old (3).
class HistoryCommandTest : public ::testing::Test {
 protected:
  // The home folder holds two board definitions, an output type and a tmind.ini that selects
  // a.bbs; entry mid names gone.bbs, which does not exist.
  HistoryCommandTest() {
    home.Write("a.bbs", EncodeSjis(u"[basic]\r\nname=エー\r\n"));
    home.Write("demo.bbs", EncodeSjis(u"[basic]\r\nname=デモ掲示板\r\n"));
    home.Write("text.out", EncodeSjis(u"[basic]\r\nname=テキスト\r\nmark=txt\r\n"));
    home.Write("tmind.ini", "[main]\r\nbbs_file=a.bbs\r\ntimeout=30\r\n");
    fs::create_directories(home.path() / "data");
    const HistoryStore store =
        testing::StoreOf({Topic(u"old", u"2023/01/01 00:00:00", u"demo.bbs"),
                          Topic(u"new", u"2024/05/06 07:08:09", u"demo.bbs"),
                          Topic(u"mid", u"2024/01/01 00:00:00", u"gone.bbs")});
    store.SaveHistory(HistoryPath());
  }

  std::u16string HistoryPath() const { return home.dir() + u"record.dat"; }

  // Prepends the program name, --home and the history command to the given options. A status
  // returned by the parser ends the call without running HistoryCommand; otherwise the command
  // runs with empty standard input.
  Outcome Tmind(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmind", "--home", home.path().string(), "history"});
    Outcome outcome;
    TmindOptions options;
    std::ostringstream out, err;
    if (auto status = ParseTmindCommandLine(args, options, out, err)) {
      outcome.status = *status;
    } else {
      std::istringstream in;
      outcome.status = HistoryCommand(options, CliContext{in, out, err, false, false});
    }
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  // Reads record.dat afresh and in file order, so the tests see what was saved rather than the
  // listed order.
  std::vector<HistoryEntry> Stored() const {
    HistoryStore store;
    RecordingDialogs dialogs;
    store.LoadHistory(HistoryPath(), dialogs, FakeClock());
    return testing::EntriesOf(store);
  }

  // The '(missing)' default tells an absent key apart from an empty one.
  std::u16string Setting(std::u16string_view key) const {
    return ReadKey(home.dir() + u"tmind.ini", u"main", key, u"(missing)");
  }

  TempDir home;
};

// Entries are numbered by last date, newest first: new (2024/05/06) is 1, mid is 2 and old is 3,
// and these are the numbers the other options take.
TEST_F(HistoryCommandTest, ListIsNumberedNewestFirst) {
  const Outcome listed = Tmind({});
  EXPECT_EQ(listed.status, kExitCompleted) << listed.err;
  EXPECT_EQ(listed.out,
            "1\t2024/05/06 07:08:09\tnew\thttp://127.0.0.1/board/read?topic=new&mid=\t1..250\t"
            "/data/new.txt\n"
            "2\t2024/01/01 00:00:00\tmid\thttp://127.0.0.1/board/read?topic=mid&mid=\t1..250\t"
            "/data/mid.txt\n"
            "3\t2023/01/01 00:00:00\told\thttp://127.0.0.1/board/read?topic=old&mid=\t1..250\t"
            "/data/old.txt\n");
  ASSERT_EQ(Stored().size(), 3u);
  EXPECT_EQ(Stored()[0].topic_title, u"old");  // listing leaves the file order alone
}

TEST_F(HistoryCommandTest, DetailPrintsTheEntryAsTheWindowDescribesIt) {
  const Outcome detail = Tmind({"--detail", "2"});
  EXPECT_EQ(detail.status, kExitCompleted) << detail.err;
  EXPECT_EQ(detail.out,
            "タイトル : mid\n"
            "前回取得MSG番号 : 1～250\n"
            "最大メッセージ数まで取得 : しない\n"
            "掲示板 : デモ掲示板\n"
            "出力タイプ : テキスト\n"
            "出力ファイル名 : /data/mid.txt\n"
            "タイトルをファイル名に : しない\n"
            "出力ファイルを分割 : する(100件ごと)\n"
            "題名インデックス : 作成する\n"
            "前回取得日 : 2024/01/01 00:00:00\n"
            "平均取得時間 : 0.50秒(/1件)\n"
            "コメント : \n");
}

TEST_F(HistoryCommandTest, SetWritesTheEntryIntoTmindIni) {
  struct Case {
    const char* number;
    std::u16string topic;
    std::u16string bbs_file;  // a board file no longer there leaves the saved one
  };
  // Entry 3 is old, whose demo.bbs exists and is written; entry 2 is mid, whose gone.bbs is
  // missing, so tmind.ini keeps a.bbs.
  const Case cases[] = {{"3", u"old", u"demo.bbs"}, {"2", u"mid", u"a.bbs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // tmind.ini is reset with from=1 before each case, so the 251 checked below can only come from
    // the entry.
    home.Write("tmind.ini", "[main]\r\nbbs_file=a.bbs\r\ntimeout=30\r\nfrom=1\r\n");
    const Outcome set = Tmind({"--set", c.number});
    EXPECT_EQ(set.status, kExitCompleted) << set.err;
    EXPECT_EQ(set.out, "");
    EXPECT_EQ(Setting(u"url1"), u"http://127.0.0.1/board/read?topic=" + c.topic + u"&mid=");
    EXPECT_EQ(Setting(u"url2"), u"&enc=euc");
    // Both from and to become the last message number plus one: 250 + 1 = 251.
    EXPECT_EQ(Setting(u"from"), u"251");
    EXPECT_EQ(Setting(u"to"), u"251");
    EXPECT_EQ(Setting(u"maxmsg"), u"0");
    EXPECT_EQ(Setting(u"outfile"), u"/data/" + c.topic + u".txt");
    EXPECT_EQ(Setting(u"bbs_file"), c.bbs_file);
    EXPECT_EQ(Setting(u"out_file"), u"text.out");
    EXPECT_EQ(Setting(u"devide"), u"1");
    EXPECT_EQ(Setting(u"devidecnt"), u"100");
    EXPECT_EQ(Setting(u"createtitleindex"), u"1");
    EXPECT_EQ(Setting(u"topictofilename"), u"0");
    EXPECT_EQ(Setting(u"timeout"), u"30");  // not part of an entry
  }
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(HistoryCommandTest, DeleteAndCommentSaveRecordDatAtOnce) {
  // Listing number 1 is new, which is second in file order, hence stored[1] below.
  ASSERT_EQ(Tmind({"--comment", "1", "読みかけ\tメモ"}).status, kExitCompleted);
  std::vector<HistoryEntry> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].topic_title, u"new");  // file order kept
  EXPECT_EQ(stored[1].comment, u"読みかけ\tメモ");
  EXPECT_NE(Tmind({"--detail", "1"}).out.find("コメント : 読みかけ\tメモ\n"), std::string::npos);

  ASSERT_EQ(Tmind({"--comment", "1", ""}).status, kExitCompleted);
  EXPECT_EQ(Stored()[1].comment, u"");

  // Number 3 is old, the first in file order; deleting it leaves new and mid in their order.
  ASSERT_EQ(Tmind({"--delete", "3"}).status, kExitCompleted);
  stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].topic_title, u"new");
  EXPECT_EQ(stored[1].topic_title, u"mid");

  // Deleting the two remaining entries removes record.dat itself, and listing with no history
  // still completes, with a notice on stderr.
  ASSERT_EQ(Tmind({"--delete", "1"}).status, kExitCompleted);
  ASSERT_EQ(Tmind({"--delete", "1"}).status, kExitCompleted);
  EXPECT_FALSE(fs::exists(home.path() / "record.dat"));
  const Outcome empty = Tmind({});
  EXPECT_EQ(empty.status, kExitCompleted);
  EXPECT_NE(empty.err.find("履歴情報は有りません"), std::string::npos);
}

TEST_F(HistoryCommandTest, BadEntryNumbersExit64NamingTheOption) {
  const std::string record = home.Read("record.dat");
  const std::string settings = home.Read("tmind.ini");
  struct Case {
    std::vector<std::string> args;
    std::string option;
  };
  // Covers zero, a fraction, a number too big to hold, a non-number, numbers past the three
  // entries, an empty number and a comment without its text. The last case has valid numbers for
  // both options and is still refused, with the error naming --comment.
  const Case cases[] = {
      {{"--detail", "0"}, "--detail"},
      {{"--detail", "1.5"}, "--detail"},
      {{"--detail", "99999999999999999999"}, "--detail"},
      {{"--set", "x"}, "--set"},
      {{"--set", "4"}, "--set"},
      {{"--delete", "4"}, "--delete"},
      {{"--delete", ""}, "--delete"},
      {{"--comment", "9", "text"}, "--comment"},
      {{"--comment", "1"}, "--comment"},
      {{"--delete", "1", "--comment", "2", "t"}, "--comment"},
  };
  for (const auto& c : cases) {
    const Outcome bad = Tmind(c.args);
    EXPECT_EQ(bad.status, kExitUsage) << c.args[0] << " " << c.args[1];
    EXPECT_NE(bad.err.find(c.option), std::string::npos) << bad.err;
  }
  // No refused call, including the one with a valid --delete, changed either file.
  EXPECT_EQ(home.Read("record.dat"), record);
  EXPECT_EQ(home.Read("tmind.ini"), settings);

  // Without record.dat every number is out of range, and the error names the number asked for.
  fs::remove(home.path() / "record.dat");
  const Outcome none = Tmind({"--detail", "1"});
  EXPECT_EQ(none.status, kExitUsage);
  EXPECT_NE(none.err.find("--detail: no entry 1"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace threadminder
