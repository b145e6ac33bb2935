/*
 * Tests the window that lets the user choose which offered definition files to download.
 * BuildDownloadLines makes one caption per offered entry, plus a map from each line back to its
 * list index. OpenDownloadChoice shows an information box when nothing is offered, and
 * AcceptDownloadChoice turns the ticked lines into selected entries or asks whether to cancel.
 * RecordingDialogs records each box and beep, and it answers Yes/No questions from a queue.
 */
#include "update/download_choice.h"

#include <gtest/gtest.h>

#include "support/recording_dialogs.h"

namespace threadminder {
namespace {

using testing::RecordingDialogs;

constexpr char16_t kAllUpToDate[] = u"更新対象のファイルは有りません\r\n全て最新バージョンです";
constexpr char16_t kCancelQuestion[] =
    u"何も選択されていません。ダウンロード処理をキャンセルしますか？";
constexpr char16_t kHowToTick[] =
    u"一覧より、ダウンロードしたい設定ファイルを選択（クリック）して\r\n"
    u"左側のチェックボックスにチェックがついたのを確認してから\r\n"
    u"ダウンロードボタンを押してください。";

// Builds an entry with its kind taken from the file name by UpdateKindOf and a fixed note and
// version. localdate is empty unless given.
UpdateEntry Entry(std::u16string file, UpdateState state, DateTime localdate = {}) {
  UpdateEntry entry;
  entry.file = std::move(file);
  entry.kind = UpdateKindOf(entry.file);
  entry.note = u"メモ";
  entry.version = 5;
  entry.state = state;
  entry.localdate = localdate;
  return entry;
}

// Entries 1 and 3 are the only ones offered, so the lines map back to indices 1 and 3.
UpdateList MixedList() {
  return {
      Entry(u"same.bbs", UpdateState::Nothing),
      Entry(u"new.bbs", UpdateState::New),
      Entry(u"readme.txt", UpdateState::Nothing),
      Entry(u"newer.out", UpdateState::Newer, DateTime{2009, 3, 7, 23, 59, 1}),
  };
}

TEST(DownloadLines, OneLinePerOfferedEntryWithTheFirstHighlighted) {
  const DownloadLines lines = BuildDownloadLines(MixedList());
  // The captions end in an ideographic space; an update shows the local file's date.
  EXPECT_EQ(lines.lines, (std::vector<std::u16string>{
                             u"新規　new.bbs(メモ)",
                             u"更新　newer.out(メモ) 前回更新日:2009/03/07",
                         }));
  // line_map[k] is the list index behind line k, which AcceptDownloadChoice uses to mark the right
  // entries.
  EXPECT_EQ(lines.line_map, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(lines.highlighted, 0);
}

TEST(DownloadLines, NothingOfferedSaysAllIsUpToDate) {
  struct {
    const char* why;
    UpdateList list;
    bool message;
  } cases[] = {
      {"only unchanged and other kinds",
       {Entry(u"same.bbs", UpdateState::Nothing), Entry(u"readme.txt", UpdateState::Nothing)},
       true},
      {"empty list", {}, true},
      {"one new file", {Entry(u"new.bbs", UpdateState::New)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RecordingDialogs dialogs;
    const DownloadLines lines = OpenDownloadChoice(c.list, dialogs);
    EXPECT_EQ(lines.lines.empty(), c.message);
    // With nothing offered, no line is highlighted (-1); otherwise the first line is.
    EXPECT_EQ(lines.highlighted, c.message ? -1 : 0);
    if (c.message) {
      ASSERT_EQ(dialogs.Boxes().size(), 1u);
      EXPECT_EQ(dialogs.Boxes()[0].text, kAllUpToDate);
      EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Information);
      EXPECT_EQ(dialogs.Boxes()[0].title, u"Threadminder");
    } else {
      EXPECT_TRUE(dialogs.shown.empty());
    }
  }
}

TEST(AcceptDownloadChoice, SelectsTheTickedLinesOrAsksWhetherToCancel) {
  struct {
    const char* why;
    // There is one flag per line, not per entry: {false, true} ticks the second line, which
    // line_map sends to list entry 3.
    std::vector<bool> ticked;
    std::deque<bool> answers;
    DownloadChoiceEnd end;
    std::vector<bool> selected;  // per entry of MixedList()
    std::vector<std::u16string> boxes;
  } cases[] = {
      {"both ticked", {true, true}, {}, DownloadChoiceEnd::Close, {false, true, false, true}, {}},
      {"second ticked",
       {false, true},
       {},
       DownloadChoiceEnd::Close,
       {false, false, false, true},
       {}},
      {"nothing ticked, Yes cancels",
       {false, false},
       {true},
       DownloadChoiceEnd::Close,
       {false, false, false, false},
       {kCancelQuestion}},
      {"nothing ticked, No keeps the window open",
       {false, false},
       {false},
       DownloadChoiceEnd::KeepOpen,
       {false, false, false, false},
       {kCancelQuestion, kHowToTick}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    UpdateList list = MixedList();
    const DownloadLines lines = BuildDownloadLines(list);
    RecordingDialogs dialogs;
    dialogs.yes_no_answers = c.answers;
    EXPECT_EQ(AcceptDownloadChoice(list, lines, c.ticked, dialogs), c.end);
    // Entries 0 and 2 never become lines, so they stay unselected in every case.
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].selected, c.selected[i]) << i;
    std::vector<std::u16string> texts;
    for (const auto& box : dialogs.Boxes()) texts.push_back(box.text);
    EXPECT_EQ(texts, c.boxes);
    if (!c.boxes.empty()) {
      EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Kind::Beep);  // before the question
      EXPECT_EQ(dialogs.Boxes()[0].kind, RecordingDialogs::Kind::YesNo);
    }
    // Answering No brings a second, informational box that tells how to tick a line, and the
    // window stays open.
    if (c.boxes.size() == 2) {
      EXPECT_EQ(dialogs.Boxes()[1].icon, DialogIcon::Information);
    }
  }
}

}  // namespace
}  // namespace threadminder
