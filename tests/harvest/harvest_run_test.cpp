// Whole runs that end well: ranges, continuation, splits, title naming, newest-message mode.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace threadminder {
namespace {

using namespace testing;

// The tail of the question asked when the output file already exists. The tests build the full
// text as "ファイル（" + path + this tail, so the path sits between the two halves.
const std::u16string kAppendQuestionTail =
    u"）が既に存在します\r\nこのファイルにデータを追加しますか？";
// The text of the box that closes every completed run here. The yes/no on showing results follows
// it: the shown list ends Beep, YesNo.
const std::u16string kDone = u"処理が完了しました\r\n結果を表示しますか？";

// Expected body lines "n:body n" with CRLF for each n from first to last inclusive, in the
// fixture's message template. Lines(1, 3) gives three lines, and first > last gives an empty
// string.
std::string Lines(long long first, long long last) {
  std::string text;
  for (long long n = first; n <= last; ++n)
    text += std::to_string(n) + ":body " + std::to_string(n) + "\r\n";
  return text;
}

using HarvestRunTest = RunFixture;

// Two runs of one topic. The first handles 1..3 of the five served pages and moves the form to 4.
// The second raises `to` to 5, accepts the append question and writes 4..5 after the blanked
// footer slot of the first run.
TEST_F(HarvestRunTest, PlainRangeThenAContinuationAppendsAfterTheBlankedFooter) {
  ServeRange(1, 5);
  // The only queued answer says yes to the final "show results?" question, which is why
  // results_shown becomes 1.
  dialogs.yes_no_answers = {true};
  RunSummary first = Run();
  EXPECT_EQ(first.result, RunResult::Completed);
  // Five pages are served but only three messages are handled, so the form's range in the fixture
  // ends at 3.
  EXPECT_EQ(first.messages_handled, 3);
  EXPECT_EQ(first.files_written, std::vector<std::u16string>{form.outfile});
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Lines(1, 3) + Footer());
  EXPECT_EQ(Texts(), std::vector<std::u16string>{kDone});
  EXPECT_EQ(dialogs.shown.back().kind, RecordingDialogs::Kind::YesNo);
  EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].kind, RecordingDialogs::Kind::Beep);
  EXPECT_EQ(results_shown, 1);
  // `from` and `to` both move to the first unhandled number, so pressing run again continues where
  // this run stopped.
  EXPECT_EQ(form.from, u"4");
  EXPECT_EQ(form.to, u"4");
  EXPECT_EQ(form.status, u"取得完了");
  EXPECT_EQ(fetcher.timeout_seconds, 15);

  // The record file holds 26 lines. The comparison skips the first and checks the other 25 field
  // by field, so record[20] is the topic title and record[21] the field after it.
  std::vector<std::string> record = RecordLines();
  ASSERT_EQ(record.size(), 26u);
  const std::vector<std::string> expected_fields = {"http://board.test/read?mid=",
                                                    "",
                                                    "1",
                                                    "3",
                                                    "0",
                                                    "test.bbs",
                                                    "test.out",
                                                    ToUtf8(form.outfile),
                                                    "0",
                                                    "0",
                                                    "0",
                                                    "0",
                                                    "0",
                                                    "1000",
                                                    "1",
                                                    "0",
                                                    "0",
                                                    "1000",
                                                    "Test board",
                                                    "Topic",
                                                    "3",
                                                    "2001/02/03 12:34:59",
                                                    "3",
                                                    "3",
                                                    ""};
  EXPECT_EQ(std::vector<std::string>(record.begin() + 1, record.end()), expected_fields);

  // The next run continues the topic: asked first, then appended after the blanked footer.
  form.to = u"5";
  // Clearing the shown list makes Texts() report only this run's boxes.
  dialogs.shown.clear();
  // The first answer accepts appending to the existing log.txt. The second declines showing
  // results, which keeps results_shown at 1.
  dialogs.yes_no_answers = {true, false};
  RunSummary second = Run();
  EXPECT_EQ(second.result, RunResult::Completed);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"ファイル（" + form.outfile + kAppendQuestionTail, kDone}));
  // The 200 spaces are the first run's footer slot blanked in place. The new messages follow it,
  // and a fresh footer closes the file.
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Lines(1, 3) + std::string(200, ' ') + Lines(4, 5) + Footer());
  EXPECT_EQ(results_shown, 1);
  // The continuation updates the single existing history entry instead of adding one. `from`
  // records where this run began, while the counts cover both runs (five messages).
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.Entry(0).from, u"4");
  EXPECT_EQ(history.Entry(0).last_msg_no, u"5");
  EXPECT_EQ(history.Entry(0).total_count, u"5");
  EXPECT_EQ(history.Entry(0).total_seconds, u"5");
  // Still 26 lines, so the record was rewritten, not extended.
  EXPECT_EQ(RecordLines().size(), 26u);
}

// An existing log.txt raises the append question before any request. With no yes queued the run is
// refused, leaving the file, the status and the fetcher untouched.
TEST_F(HarvestRunTest, NoToAppendingEndsTheRunBeforeAnythingIsFetched) {
  dir.Write("out/log.txt", "old");
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Refused);
  EXPECT_TRUE(fetcher.requests.empty());
  EXPECT_EQ(Out("log.txt"), "old");
  EXPECT_EQ(form.status, u"");
  EXPECT_EQ(Texts(),
            std::vector<std::u16string>{u"ファイル（" + form.outfile + kAppendQuestionTail});
}

// An https prefix is scripted and fetched exactly like http, and the output is the same shape.
TEST_F(HarvestRunTest, HttpsAddressesAreFetchedLikeHttp) {
  form.url1 = u"https://board.test/read?mid=";
  form.to = u"1";
  fetcher.Script(u"https://board.test/read?mid=1", {Data(Page("Topic", "secure"))});
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(Out("log.txt"), "H\r\n1:secure\r\n" + Footer());
}

// The split count is compared as the decimal written in the form. After two messages the count 2
// is under 2.6 and a third would make 3, which is over it, so five messages land as 2, 2 and 1
// across _001.._003.
TEST_F(HarvestRunTest, CountSplitComparesTheCountAsWritten) {
  form.devide = true;
  form.devidekind = 0;
  form.devidecnt = u"2.6";  // not rounded to 3: two messages fill a file
  form.to = u"5";
  ServeRange(1, 5);
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(Out("log_001.txt"), "H\r\n" + Lines(1, 2) + Footer());
  EXPECT_EQ(Out("log_002.txt"), "H\r\n" + Lines(3, 4) + Footer());
  EXPECT_EQ(Out("log_003.txt"), "H\r\n" + Lines(5, 5) + Footer());
}

// The first run writes 1..2 into _001 and 3 into _002. History then holds sequence 2 with one
// message in it, so the second run knows how full _002 is.
TEST_F(HarvestRunTest, CountSplitContinuesAcrossRuns) {
  form.devide = true;
  form.devidekind = 0;
  form.devidecnt = u"2";
  ServeRange(1, 5);
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(Out("log_001.txt"), "H\r\n" + Lines(1, 2) + Footer());
  EXPECT_EQ(Out("log_002.txt"), "H\r\n" + Lines(3, 3) + Footer());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.Entry(0).file_seq, u"2");
  EXPECT_EQ(history.Entry(0).file_count, u"1");
  EXPECT_EQ(form.from, u"4");

  // The second run fills file 2 silently, then opens file 3.
  form.to = u"5";
  dialogs.shown.clear();
  RunSummary second = Run();
  EXPECT_EQ(second.result, RunResult::Completed);
  // Continuing a split series appends to _002 without asking, so only the completion box appears.
  EXPECT_EQ(Texts(), std::vector<std::u16string>{kDone});
  EXPECT_EQ(Out("log_002.txt"),
            "H\r\n" + Lines(3, 3) + std::string(200, ' ') + Lines(4, 4) + Footer());
  EXPECT_EQ(Out("log_003.txt"), "H\r\n" + Lines(5, 5) + Footer());
  EXPECT_EQ(second.files_written,
            (std::vector<std::u16string>{OutDir() + u"log_002.txt", OutDir() + u"log_003.txt"}));
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.Entry(0).file_seq, u"3");
  EXPECT_EQ(history.Entry(0).file_count, u"1");
}

// A stored history entry gives its file sequence only when its split kind equals the form's. Kind
// "0" continues at _003, while kind "2" differs and restarts at _001.
TEST_F(HarvestRunTest, SplitNumberingContinuesFromTheMatchingHistoryEntry) {
  // The stored split kind must match while splitting is on.
  struct {
    const char* stored_kind;
    const char* expected_file;
    const char* other_file;
  } cases[] = {{"0", "log_003.txt", "log_001.txt"}, {"2", "log_001.txt", "log_003.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored_kind);
    // Each case starts with neither file present, so the other case's output cannot satisfy the
    // check.
    for (const char* name : {"log_001.txt", "log_003.txt"})
      std::filesystem::remove(dir.path() / "out" / name);
    history.Clear();
    HistoryEntry stored;
    stored.url1 = form.url1;
    stored.out_file = u"test.out";
    stored.outfile = OutDir() + u"log.txt";
    stored.devidekind = U16(c.stored_kind);
    stored.file_seq = u"3";
    stored.file_count = u"1";
    history.Append(stored);
    form.outfile = OutDir() + u"log.txt";
    form.from = u"1";
    form.to = u"1";
    form.devide = true;
    form.devidekind = 0;
    form.devidecnt = u"2";
    ServeRange(1, 1);
    EXPECT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(Out(c.expected_file), "H\r\n" + Lines(1, 1) + Footer());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / c.other_file));
  }
  // History is cleared per case, so two entries means the mismatching case added a new entry
  // beside the stored one instead of updating it.
  EXPECT_EQ(history.size(), 2u);
}

// With the title index on, an index file named with _idx sits beside log.txt. It is listed after
// the output in files_written, and the history records the option as "1".
TEST_F(HarvestRunTest, TitleIndexBesideTheOutput) {
  form.createtitleindex = true;
  ServeRange(1, 3);
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Completed);
  EXPECT_EQ(Out("log_idx.txt"), "IDX log.txt\r\n1 Topic\r\n2 Topic\r\n3 Topic\r\n");
  EXPECT_EQ(summary.files_written,
            (std::vector<std::u16string>{OutDir() + u"log.txt", OutDir() + u"log_idx.txt"}));
  EXPECT_EQ(history.Entry(0).createtitleindex, u"1");
}

// Given only a folder, the output is named from the topic title plus the .txt extension. The
// second run from the folder again asks before appending to Topic.txt and still updates the one
// history entry.
TEST_F(HarvestRunTest, TitleAsFileNameKeepsOneHistoryEntryAcrossRuns) {
  form.outfile = OutDir();
  form.topictofilename = true;
  ServeRange(1, 5);
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(form.outfile, OutDir() + u"Topic.txt");
  EXPECT_EQ(Out("Topic.txt"), "H\r\n" + Lines(1, 3) + Footer());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.Entry(0).outfile, OutDir() + u"Topic.txt");

  // Named after the topic again from the folder: the same entry is found at the end.
  form.outfile = OutDir();
  form.to = u"5";
  dialogs.shown.clear();
  dialogs.yes_no_answers = {true, false};
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"ファイル（" + OutDir() + u"Topic.txt" + kAppendQuestionTail, kDone}));
  EXPECT_EQ(Out("Topic.txt"),
            "H\r\n" + Lines(1, 3) + std::string(200, ' ') + Lines(4, 5) + Footer());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.Entry(0).total_count, u"5");
  EXPECT_EQ(RecordLines().size(), 26u);
}

// Title naming combined with count splitting. The second run's question names Topic_002.txt, the
// partly filled file taken from the topic's history entry, and message 5 then opens Topic_003.txt.
TEST_F(HarvestRunTest, TitleAsFileNameFromAFolderContinuesTheSplitSeries) {
  form.outfile = OutDir();
  form.topictofilename = true;
  form.devide = true;
  form.devidecnt = u"2";
  ServeRange(1, 5);
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(Out("Topic_001.txt"), "H\r\n" + Lines(1, 2) + Footer());
  EXPECT_EQ(Out("Topic_002.txt"), "H\r\n" + Lines(3, 3) + Footer());

  // A folder again: start-up looks under a date-stamped name and finds nothing; once the title
  // names the output, the topic's entry gives the file being filled.
  form.outfile = OutDir();
  form.to = u"5";
  dialogs.shown.clear();
  dialogs.yes_no_answers = {true, false};
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(Texts(),
            (std::vector<std::u16string>{
                u"ファイル（" + OutDir() + u"Topic_002.txt" + kAppendQuestionTail, kDone}));
  EXPECT_EQ(Out("Topic_001.txt"), "H\r\n" + Lines(1, 2) + Footer());
  EXPECT_EQ(Out("Topic_002.txt"),
            "H\r\n" + Lines(3, 3) + std::string(200, ' ') + Lines(4, 4) + Footer());
  EXPECT_EQ(Out("Topic_003.txt"), "H\r\n" + Lines(5, 5) + Footer());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.Entry(0).file_seq, u"3");
  EXPECT_EQ(history.Entry(0).file_count, u"1");
  EXPECT_EQ(history.Entry(0).total_count, u"5");
}

// An empty title stops the run before anything is written. The form keeps the bare folder and
// `from` 1, history stays empty and the out folder holds no file.
TEST_F(HarvestRunTest, TitleAsFileNameWithoutATitleEndsTheRun) {
  form.outfile = OutDir();
  form.topictofilename = true;
  fetcher.Script(Url(1), {Data(Page("", "no title here"))});
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Stopped);
  EXPECT_EQ(summary.messages_handled, 0);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{
                         u"タイトルが取得できなかったため、ファイル名を設定できませんでした"});
  EXPECT_EQ(form.outfile, OutDir());
  EXPECT_EQ(form.from, u"1");
  EXPECT_TRUE(history.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
}

// In newest-message mode `to` is ignored and each page's third field gives the newest number. Page
// 3 raises it from 3 to 5, so the run follows on to 5 and stops there, leaving `from` and `to` at
// 6.
TEST_F(HarvestRunTest, NewestMessageModeFollowsAGrowingTopic) {
  form.maxmsg = true;
  form.to = u"ignored";
  fetcher.Script(Url(1), {Data(Page("Topic", "body 1", "3"))});
  fetcher.Script(Url(2), {Data(Page("Topic", "body 2", "3"))});
  fetcher.Script(Url(3), {Data(Page("Topic", "body 3", "5"))});
  fetcher.Script(Url(4), {Data(Page("Topic", "body 4", "5"))});
  fetcher.Script(Url(5), {Data(Page("Topic", "body 5", "5"))});
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Completed);
  EXPECT_EQ(fetcher.requests,
            (std::vector<std::u16string>{Url(1), Url(2), Url(3), Url(4), Url(5)}));
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Lines(1, 5) + Footer());
  EXPECT_EQ(history.Entry(0).to, u"5");
  EXPECT_EQ(history.Entry(0).maxmsg, u"1");
  EXPECT_EQ(form.from, u"6");
  EXPECT_EQ(form.to, u"6");
}

// Each case stops without output or history, and the form's `from` is unchanged. An empty number,
// a newest number below `from` (150 < 200) and numbers too large to follow each end the run with
// the listed text.
TEST_F(HarvestRunTest, NewestMessageModeStopsWithoutAUsableNumber) {
  struct {
    std::u16string from;
    std::string newest;
    std::u16string message;
  } cases[] = {
      {u"1", "", u"最大メッセージ数が取得できなかったので処理を中断します"},
      {u"200", "150", u"メッセージ番号200以降のデータはありませんでした\r\n最大メッセージ数=150"},
      // A page claiming an absurd newest number is not followed.
      {u"1", "1e300", u"最大メッセージ数が取得できなかったので処理を中断します"},
      {u"1", "9223372036854775807", u"最大メッセージ数が取得できなかったので処理を中断します"},
  };
  for (const auto& c : cases) {
    dialogs.shown.clear();
    form.maxmsg = true;
    form.from = c.from;
    // Every URL gets the same page, so whichever message is requested first reports this case's
    // newest number.
    fetcher.fallback = [&](const std::u16string&) { return Data(Page("Topic", "body", c.newest)); };
    RunSummary summary = Run();
    EXPECT_EQ(summary.result, RunResult::Stopped);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{c.message});
    // The status names the last finished message as from - 1: 0 for from 1 and 199 for from 200.
    EXPECT_EQ(form.status, u"処理中断 MSG:" + U16(std::to_string(std::stoi(ToUtf8(c.from)) - 1)) +
                               u"まで処理済み");
    EXPECT_EQ(form.from, c.from);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/log.txt"));
    EXPECT_TRUE(history.empty());
  }
}

// A hundred messages, with the host built by hand to capture one RunProgress per message. The
// estimate first appears at message 4: 97 messages (4 to 100) at 1.0 s each give 1 minute 37
// seconds.
TEST_F(HarvestRunTest, ProgressLineAndEstimate) {
  form.to = u"100";
  ServeRange(1, 100);
  std::vector<RunProgress> progress;
  RunHost host{dialogs,
               pump,
               clock,
               shell,
               fetcher,
               {},
               [&](const RunProgress& p) { progress.push_back(p); }};
  EXPECT_EQ(HarvestRun(form, history, where, host).result, RunResult::Completed);
  ASSERT_GE(statuses.size(), 4u);
  EXPECT_EQ(statuses[0], u"msg( 1 ) 取得中");
  EXPECT_EQ(statuses[1], u"msg( 2 ) 取得中");
  EXPECT_EQ(statuses[2], u"msg( 3 ) 取得中");
  EXPECT_EQ(statuses[3], u"msg( 4 ) 取得中  終了まで約1分37秒 (1.0秒/1件)");
  ASSERT_EQ(progress.size(), 100u);
  EXPECT_EQ(progress[3].msg_no, 4);
  EXPECT_EQ(progress[3].to_no, 100);
  EXPECT_EQ(progress[3].done_count, 4);
  EXPECT_DOUBLE_EQ(progress[3].seconds_per_message, 4.0 / 3.0);
}

TEST_F(HarvestRunTest, DurationsIgnoreStepsOfTheLocalClock) {
  form.to = u"4";
  ServeRange(1, 4);
  // The local time jumps an hour back after the first message and a day ahead after the third.
  fetcher.on_fetch = [this](const std::u16string& url) {
    clock.Advance(std::chrono::seconds(1));
    if (url == Url(2)) clock.Set(DateTime{2001, 2, 3, 11, 0, 0});
    if (url == Url(4)) clock.Set(DateTime{2001, 2, 4, 12, 0, 0});
    // Each status seen during a fetch is kept, so a negative duration, shown with a minus sign,
    // would be caught.
    fetch_statuses.push_back(form.status);
  };
  EXPECT_EQ(Run().result, RunResult::Completed);
  ASSERT_EQ(history.size(), 1u);
  // Four one-second fetches give 4 seconds in spite of both jumps. The last date still takes the
  // clock's final local reading.
  EXPECT_EQ(history.Entry(0).total_seconds, u"4");
  for (const std::u16string& status : fetch_statuses) {
    EXPECT_EQ(status.find(u'-'), std::u16string::npos) << ToUtf8(status);
  }
  EXPECT_EQ(history.Entry(0).last_date, u"2001/02/04 12:00:00");
}

// With read-while-running on, the shell opens the output exactly once, and the pump sleeps 1000 ms
// in total.
TEST_F(HarvestRunTest, ReadWhileOpensTheOutputOnceAfterTheFirstMessage) {
  form.read = true;
  ServeRange(1, 3);
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(shell.opened, std::vector<std::u16string>{form.outfile});
  EXPECT_EQ(pump.slept, std::chrono::milliseconds(1000));
}

// A title containing CRLF must not break the record into extra lines. Field 20 holds no line
// break, and field 21 keeps its value "1".
TEST_F(HarvestRunTest, HistoryLinesStayWholeWhenATitleHoldsALineBreak) {
  WriteBoard(u"crlftab_neglect=1\n");
  form.to = u"1";
  fetcher.Script(Url(1), {Data(Page("Two\r\nlines", "body 1"))});
  EXPECT_EQ(Run().result, RunResult::Completed);
  std::vector<std::string> record = RecordLines();
  ASSERT_EQ(record.size(), 26u);
  EXPECT_EQ(record[20].find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(record[21], "1");
}

// A timeout of 0 is outside 1..300, so the check refuses the run before any request, and no
// record.dat is created.
TEST_F(HarvestRunTest, CheckFailureRefusesTheRunWithoutSavingAnything) {
  form.timeout = u"0";
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Refused);
  EXPECT_EQ(Texts(),
            std::vector<std::u16string>{u"正しいタイムアウト値（1～300）を設定してください"});
  EXPECT_TRUE(fetcher.requests.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "record.dat"));
}

}  // namespace
}  // namespace threadminder
