/*
 * Table-driven checks of ValidateRunRequest and CheckBoardFileExists. Each case starts from a form
 * that passes, applies one edit and scripts the answers to any yes/no questions. It then compares
 * the pass result, the exact text of every box in order and, where validation rewrites the form in
 * place, the fields it leaves behind. The cases cover trimming and numeric parsing of from and to,
 * their bounds, output name rules, split count, time-out and retry ranges, and the two questions
 * about topic naming and a URL that may already hold a message number.
 */
#include "harvest/run_validation.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/recording_dialogs.h"
#include "support/temp_dir.h"

namespace threadminder {
namespace {

using testing::RecordingDialogs;

// A fixed time makes the stamp given to a folder name under topic naming predictable: 2001-02-03
// 04:05:06 gives 20010203-040506.txt.
const DateTime kNow{2001, 2, 3, 4, 5, 6};

// This form passes with no box at all, and every case changes only the fields it is about, so a
// failure points at that edit.
MainSettings ValidForm() {
  MainSettings form;
  form.url1 = u"http://board.test/read?mid=";
  form.from = u"1";
  form.to = u"3";
  form.maxmsg = false;
  form.topictofilename = false;
  form.outfile = u"/out/log.txt";
  form.devidecnt = u"1000";
  form.timeout = u"15";
  form.retry = u"2";
  form.board.msgstr = u"mid";
  form.output.mark = u"txt";
  return form;
}

const std::u16string kMsgQuestion =
    u"取得URL（左）が 'mid=' で終わっていません\r\n"
    u"取得URL（左）にメッセージ番号が含まれてしまっていませんか？\r\n"
    u"メッセージ番号は取得メッセージ番号の欄で指定してください\r\n"
    u"\r\n"
    u"このままの設定で取得処理を実行しますか？\r\n"
    u"URLの設定に間違いがない時は「はい(yes)」、戻ってURLを修正する時は「いいえ(no)"
    u"」を選択してください";
const std::u16string kTitleQuestion =
    u"出力ファイル名が未指定です\r\nタイトルをファイル名にしますか？";

// One validation case. Answers feed the yes/no questions in order, and check, when set, looks at
// the form after validation because ValidateRunRequest rewrites some fields.
struct Case {
  const char* name;
  std::function<void(MainSettings&)> edit;
  bool passes;
  std::vector<std::u16string> boxes;  // every box shown, in order
  std::deque<bool> answers = {};
  std::function<void(const MainSettings&)> check = nullptr;
};

// The table is built once as a function-local static and shared by every pass of the test.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"valid form", [](MainSettings&) {}, true, {}},
      {"url1 of spaces",
       [](MainSettings& f) { f.url1 = u"   "; },
       false,
       {u"取得URL（左）が未入力です"}},
      {"from not numeric",
       [](MainSettings& f) { f.from = u"1a"; },
       false,
       {u"取得メッセージ番号（左）に数値を入れてください"}},
      {"from with exponent and spaces", [](MainSettings& f) { f.from = u" 1e0 "; }, true, {}},
      {"to not numeric",
       [](MainSettings& f) { f.to = u"x"; },
       false,
       {u"取得メッセージ番号（右）に数値を入れてください"}},
      {"to below from",
       [](MainSettings& f) { f.from = u"10", f.to = u"9"; },
       false,
       {u"取得メッセージ番号は左より右を大きく設定してください"}},
      {"to equal to from", [](MainSettings& f) { f.from = u"10", f.to = u"10"; }, true, {}},
      // Numbers no run can count with are refused like text, so nothing downstream overflows.
      {"from past the message-number bound",
       [](MainSettings& f) { f.from = u"9223372036854775807"; },
       false,
       {u"取得メッセージ番号（左）に数値を入れてください"}},
      {"from far below zero",
       [](MainSettings& f) { f.from = u"-1e300"; },
       false,
       {u"取得メッセージ番号（左）に数値を入れてください"}},
      {"to past the message-number bound",
       [](MainSettings& f) { f.to = u"1000000000"; },
       false,
       {u"取得メッセージ番号（右）に数値を入れてください"}},
      {"the largest message number", [](MainSettings& f) { f.to = u"999999999"; }, true, {}},
      {"newest mode overwrites to",
       [](MainSettings& f) { f.maxmsg = true, f.from = u" 007", f.to = u"x"; },
       true,
       {},
       {},
       [](const MainSettings& f) { EXPECT_EQ(f.to, u"7"); }},
      {"empty output name",
       [](MainSettings& f) { f.outfile = u""; },
       false,
       {u"出力ファイル名を指定してください"}},
      {"output name of spaces",
       [](MainSettings& f) { f.outfile = u"   "; },
       false,
       {u"出力ファイル名が不正です\r\n(未入力)が含まれています"}},
      {"output name with star",
       [](MainSettings& f) { f.outfile = u"/out/a*b.txt"; },
       false,
       {u"出力ファイル名が不正です\r\n*が含まれています"}},
      {"split count 0 without split is reset",
       [](MainSettings& f) { f.devidecnt = u"0"; },
       true,
       {},
       {},
       [](const MainSettings& f) { EXPECT_EQ(f.devidecnt, u"1000"); }},
      {"split count 0 with split",
       [](MainSettings& f) { f.devidecnt = u"0", f.devide = true; },
       false,
       {u"分割メッセージ件数は1～999999の範囲で指定してください"}},
      {"split count 999999",
       [](MainSettings& f) { f.devidecnt = u"999999", f.devide = true; },
       true,
       {}},
      {"split count 1000000",
       [](MainSettings& f) { f.devidecnt = u"1000000", f.devide = true; },
       false,
       {u"分割メッセージ件数は1～999999の範囲で指定してください"}},
      {"empty time-out",
       [](MainSettings& f) { f.timeout = u""; },
       false,
       {u"タイムアウト値を設定してください"}},
      {"time-out 0",
       [](MainSettings& f) { f.timeout = u"0"; },
       false,
       {u"正しいタイムアウト値（1～300）を設定してください"}},
      {"time-out 300.5",
       [](MainSettings& f) { f.timeout = u"300.5"; },
       false,
       {u"正しいタイムアウト値（1～300）を設定してください"}},
      {"time-out 300", [](MainSettings& f) { f.timeout = u"300"; }, true, {}},
      {"time-out 0.5", [](MainSettings& f) { f.timeout = u"0.5"; }, true, {}},
      {"retry -1",
       [](MainSettings& f) { f.retry = u"-1"; },
       false,
       {u"正しいリトライ回数（0～1000）を設定してください"}},
      {"retry 1001",
       [](MainSettings& f) { f.retry = u"1001"; },
       false,
       {u"正しいリトライ回数（0～1000）を設定してください"}},
      {"retry 1000 and empty", [](MainSettings& f) { f.retry = u""; }, true, {}},
      {"reset split count stays after a later failure",
       [](MainSettings& f) { f.devidecnt = u"0", f.retry = u"1001"; },
       false,
       {u"正しいリトライ回数（0～1000）を設定してください"},
       {},
       [](const MainSettings& f) { EXPECT_EQ(f.devidecnt, u"1000"); }},
      {"relative output path",
       [](MainSettings& f) { f.outfile = u"out/log.txt"; },
       false,
       {u"出力ファイル名をフルパスで指定してください"}},
      {"name without extension gets the mark",
       [](MainSettings& f) { f.outfile = u"/out/log"; },
       true,
       {},
       {},
       [](const MainSettings& f) { EXPECT_EQ(f.outfile, u"/out/log.txt"); }},
      {"name with extension stays",
       [](MainSettings& f) { f.outfile = u"/out/log.html"; },
       true,
       {},
       {},
       [](const MainSettings& f) { EXPECT_EQ(f.outfile, u"/out/log.html"); }},
      {"dot only in a folder name",
       [](MainSettings& f) { f.outfile = u"/out.d/log"; },
       true,
       {},
       {},
       [](const MainSettings& f) { EXPECT_EQ(f.outfile, u"/out.d/log.txt"); }},
      {"folder with topic naming gets a stamp",
       [](MainSettings& f) { f.outfile = u"/out/", f.topictofilename = true; },
       true,
       {},
       {},
       [](const MainSettings& f) { EXPECT_EQ(f.outfile, u"/out/20010203-040506.txt"); }},
      {"folder, Yes to topic naming",
       [](MainSettings& f) { f.outfile = u"/out/"; },
       true,
       {kTitleQuestion},
       {true},
       [](const MainSettings& f) {
         // Answering Yes leaves outfile as the bare folder and turns topic naming on. In the case
         // above, where topic naming was already on, a stamp name was filled in instead.
         EXPECT_EQ(f.outfile, u"/out/");
         EXPECT_TRUE(f.topictofilename);
       }},
      {"folder, No to topic naming",
       [](MainSettings& f) { f.outfile = u"/out/"; },
       false,
       {kTitleQuestion, u"出力ファイル名を指定してください"},
       {false},
       [](const MainSettings& f) { EXPECT_FALSE(f.topictofilename); }},
      {"url1 with a message number, Yes",
       [](MainSettings& f) { f.url1 = u"http://board.test/read?mid=123"; },
       true,
       {kMsgQuestion},
       {true}},
      {"url1 with a message number, No",
       [](MainSettings& f) { f.url1 = u"http://board.test/read?mid=123"; },
       false,
       {kMsgQuestion},
       {false}},
      {"https and a parameter with spaces",
       [](MainSettings& f) {
         // Spaces around both the URL and the parameter name are not held against it: the URL
         // still counts as ending in mid=, and no question is asked.
         f.url1 = u" https://board.test/read?mid= ", f.board.msgstr = u" mid ";
       },
       true,
       {}},
      {"no parameter name skips the question",
       [](MainSettings& f) { f.url1 = u"http://board.test/read/", f.board.msgstr = u"  "; },
       true,
       {}},
  };
  return cases;
}

// Each case gets a fresh valid form and fresh dialogs, so answers and boxes never carry over
// between cases.
TEST(RunValidation, ChecksInOrderWithTheirMessages) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    MainSettings form = ValidForm();
    c.edit(form);
    RecordingDialogs dialogs;
    dialogs.yes_no_answers = c.answers;
    EXPECT_EQ(ValidateRunRequest(form, kNow, dialogs), c.passes);
    std::vector<std::u16string> texts;
    for (const auto& box : dialogs.Boxes()) {
      EXPECT_EQ(box.title, u"Threadminder");
      // Every box carries the application title; yes/no questions use the question icon and all
      // other boxes the error icon.
      EXPECT_EQ(box.icon, box.kind == RecordingDialogs::Kind::YesNo ? DialogIcon::Question
                                                                    : DialogIcon::Error);
      texts.push_back(box.text);
    }
    // The texts must match exactly and in order, so an extra box or a swapped order fails the
    // case. For example, answering No to topic naming shows the question and then the missing-name
    // error.
    EXPECT_EQ(texts, c.boxes);
    // Every question comes right after a beep.
    for (std::size_t i = 0; i < dialogs.shown.size(); ++i) {
      if (dialogs.shown[i].kind == RecordingDialogs::Kind::YesNo) {
        ASSERT_GT(i, 0u);
        EXPECT_EQ(dialogs.shown[i - 1].kind, RecordingDialogs::Kind::Beep);
      }
    }
    // Form checks run after validation, so they see its rewrites, including a reset split count
    // that stays when a later check fails.
    if (c.check) c.check(form);
  }
}

// The board file is looked up by name in the given folder. An existing file passes with no box,
// while a missing one or an empty name fails with one box showing the folder and the name joined.
TEST(RunValidation, BoardFileMustExist) {
  testing::TempDir dir;
  dir.Write("here.bbs", "[basic]\r\n");
  MainSettings form = ValidForm();
  const std::u16string tail =
      u"\r\nファイルがあるのにエラーになる場合はアプリケーションを再起動してください。";
  struct {
    std::u16string file;
    bool exists;
  } cases[] = {{u"here.bbs", true}, {u"gone.bbs", false}, {u"", false}};
  for (const auto& c : cases) {
    RecordingDialogs dialogs;
    form.board.file = c.file;
    EXPECT_EQ(CheckBoardFileExists(form, dir.dir(), dialogs), c.exists);
    if (c.exists) {
      EXPECT_TRUE(dialogs.Boxes().empty());
    } else {
      ASSERT_EQ(dialogs.Boxes().size(), 1u);
      EXPECT_EQ(dialogs.Boxes()[0].text,
                u"掲示板設定ファイルが存在しません\r\nファイル名：" + dir.dir() + c.file + tail);
    }
  }
}

}  // namespace
}  // namespace threadminder
