// Whole runs that meet trouble: retries, give-up, error dialogs, cancel, data errors, folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "file_size_limit.h"
#include "run_fixture.h"

namespace threadminder {
namespace {

using namespace testing;
using Kind = RecordingDialogs::Kind;

// The exact text of the single box shown once the empty-answer retries run out, compared whole
// with its CRLF breaks.
const std::u16string kGiveUp =
    u"原因不明のエラーが発生したためデータの取得に失敗しました\r\n"
    u"ネットワークに接続されていない、もしくは切断された可能性があります\r\n"
    u"プロキシを使用している場合はプロキシの設定を見なおしてください\r\n"
    u"何度も同じエラーが出る場合は、アプリケーションを再起動してみてください";
// Box text shown after an output folder is not created; both cases of
// MissingOutputFolderNotCreatedAbortsTheRun end with it as their last box.
const std::u16string kWrongName =
    u"出力ファイル名の設定に誤りがあります\r\n正しい値を設定してください";

// Builds one output line as the run writes it: number, colon, body, CRLF; Line(2, "") gives
// "2:\r\n", the form an empty or skipped message takes in the file.
std::string Line(long long n, std::string_view body) {
  return std::to_string(n) + ":" + std::string(body) + "\r\n";
}

// Whole-string match only, so a status counts just when it equals the expected text exactly.
bool Contains(const std::vector<std::u16string>& texts, const std::u16string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

using HarvestFailureTest = RunFixture;

// The answer scripted for message 2 is treated as empty: eleven requests are expected, the first
// plus ten retries, each retry after a 2000 ms pause (10 × 2000 = 20000 ms), and message 3 is
// never requested.
TEST_F(HarvestFailureTest, EmptyAnswersAreRetriedTenTimesThenTheRunStops) {
  ServeRange(1, 3);
  fetcher.Script(Url(2), {Data("x")});
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Stopped);
  EXPECT_EQ(fetcher.RequestsOf(Url(2)), 11);
  EXPECT_EQ(fetcher.RequestsOf(Url(3)), 0);
  EXPECT_EQ(pump.sleeps, 10);
  EXPECT_EQ(pump.slept, std::chrono::milliseconds(20000));
  for (int retry = 1; retry <= 10; ++retry) {
    EXPECT_TRUE(Contains(statuses, u"msg( 2 ) 取得中 - 原因不明のエラーにより再試行(" +
                                       U16(std::to_string(retry)) + u"/10)"))
        << retry;
  }
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, kGiveUp);
  EXPECT_EQ(dialogs.Boxes()[0].title, u"Threadminder");
  EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
  // A stopped run closes its file and remembers where to go on; the status stays as it was.
  EXPECT_EQ(form.status, u"msg( 2 ) 取得中 - 原因不明のエラーにより再試行(10/10)");
  // Only message 1 reaches the file, closed with its footer; from moves to 2 and history keeps 1
  // as last, so the next run starts again at the message that failed.
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Line(1, "body 1") + Footer());
  EXPECT_EQ(form.from, u"2");
  EXPECT_EQ(history.Entry(0).last_msg_no, u"1");
}

TEST_F(HarvestFailureTest, OversizedAnswerIsRetriedLikeAnEmptyOne) {
  form.to = u"1";
  // 2000002 bytes is over what the run accepts, so the first answer is retried after one 2000 ms
  // pause and the second answer is written.
  fetcher.Script(Url(1), {Data(std::string(2000002, 'x')), Data(Page("Topic", "fine"))});
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(fetcher.RequestsOf(Url(1)), 2);
  EXPECT_EQ(pump.slept, std::chrono::milliseconds(2000));
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Line(1, "fine") + Footer());
}

TEST_F(HarvestFailureTest, BusyPagesAreFetchedAgainAfterTheirPause) {
  WriteBoard(u"wait=0.5\n");
  ServeRange(1, 3);
  std::string busy = "<html>BUSY NOW</html>";
  // The busy page comes back twice, so message 2 is requested three times, each request preceded
  // by the 0.5 s wait from the board file.
  fetcher.Script(Url(2), {Data(busy), Data(busy), Data(Page("Topic", "body 2"))});
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(fetcher.RequestsOf(Url(2)), 3);
  // Waits before messages 2 (three times) and 3, two busy pauses.
  EXPECT_EQ(pump.slept, std::chrono::milliseconds(4 * 500 + 2 * 3000));
  EXPECT_TRUE(Contains(statuses, u"msg( 2 ) 取得中 (ウェイト0.5秒挿入)"));
  EXPECT_TRUE(
      Contains(statuses, u"msg( 2 ) 取得中 (ウェイト0.5秒挿入) (サーバビジー3秒後に再試行)"));
  EXPECT_EQ(Out("log.txt"),
            "H\r\n" + Line(1, "body 1") + Line(2, "body 2") + Line(3, "body 3") + Footer());
}

TEST_F(HarvestFailureTest, TimeOutsAreRetriedAtOnceWithTheirStatus) {
  form.to = u"1";
  // Time-outs go to the next request with no pause; the status counts retries against 2, the limit
  // in force since form.retry keeps the fixture's value here.
  fetcher.Script(Url(1), {TimedOut(), TimedOut(), Data(Page("Topic", "late"))});
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(fetch_statuses,
            (std::vector<std::u16string>{u"msg( 1 ) 取得中", u"msg( 1 ) 取得中 - リトライ(1/2)",
                                         u"msg( 1 ) 取得中 - リトライ(2/2)"}));
  EXPECT_EQ(pump.sleeps, 0);
  EXPECT_EQ(dialogs.Boxes().size(), 1u);  // only the completion question
}

// Time-outs beyond the retry count (or a failed request) go to the error dialog.
TEST_F(HarvestFailureTest, ErrorDialogAbortAtTheFirstMessageWritesNothing) {
  // With no retries allowed the first time-out opens the abort/retry/ignore box; Abort before any
  // message leaves out/ empty, history empty and from at 1.
  form.retry = u"0";
  fetcher.Script(Url(1), {TimedOut()});
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Aborted);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].kind, Kind::AbortRetryIgnore);
  EXPECT_EQ(dialogs.Boxes()[0].title, u"エラー");
  EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
  // The entry just before the last shown one must be the beep, so the box comes right after it.
  EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].kind, Kind::Beep);
  EXPECT_EQ(fetcher.RequestsOf(Url(1)), 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
  EXPECT_TRUE(history.empty());
  EXPECT_EQ(form.from, u"1");
}

TEST_F(HarvestFailureTest, ErrorDialogAbortAfterMessagesEndsLikeAStop) {
  ServeRange(1, 2);
  // A failed request carries its own text, which the box shows unchanged.
  fetcher.Script(Url(3), {Failed(u"接続がリセットされました")});
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Aborted);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, u"接続がリセットされました");
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Line(1, "body 1") + Line(2, "body 2") + Footer());
  EXPECT_EQ(history.Entry(0).last_msg_no, u"2");
  EXPECT_EQ(form.from, u"3");
  // RecordLines() returns 26 lines here, the same count
  // DiskFillingUpDuringAContinuationKeepsEveryFileWhole expects after its abort.
  EXPECT_EQ(RecordLines().size(), 26u);
}

TEST_F(HarvestFailureTest, ErrorDialogRetryRepeatsTheRequest) {
  // With retry 1 the first time-out gets one automatic retry, which times out too; the box opens
  // and Retry sends a third request, which succeeds.
  form.retry = u"1";
  form.to = u"1";
  fetcher.Script(Url(1), {TimedOut(), TimedOut(), Data(Page("Topic", "third time"))});
  dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Retry};
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(fetcher.RequestsOf(Url(1)), 3);
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Line(1, "third time") + Footer());
}

TEST_F(HarvestFailureTest, ErrorDialogIgnoreGoesOnWithAnEmptyPage) {
  ServeRange(1, 3);
  fetcher.Script(Url(2), {Failed(u"名前解決に失敗しました")});
  dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Ignore};
  // Ignore moves on without a second request for message 2.
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(fetcher.RequestsOf(Url(2)), 1);
  // Message 2 is written empty, never as a copy of message 1.
  EXPECT_EQ(Out("log.txt"),
            "H\r\n" + Line(1, "body 1") + Line(2, "") + Line(3, "body 3") + Footer());
}

// The run holds its output file open from one message to the next; a file removed or replaced
// meanwhile is started again, never written through the handle to a file without a name.
TEST_F(HarvestFailureTest, AnOutputFileRemovedOrReplacedDuringTheRunIsStartedAgain) {
  const std::filesystem::path out = dir.path() / "out/log.txt";
  const std::filesystem::path other = dir.path() / "out/other.txt";
  // Each case changes log.txt while message 3 is fetched, after messages 1 and 2 were written
  // through the handle the run keeps open.
  struct {
    const char* name;
    std::function<void()> change;
    std::string kept;  // what the file holds before the run's next message
  } cases[] = {
      {"removed", [&] { std::filesystem::remove(out); }, "H\r\n"},
      {"replaced",
       [&] {
         dir.Write("out/other.txt", "other\r\n");
         // rename puts another file under the same name, so a handle kept from before would point
         // at the old file, which no longer has a name.
         std::filesystem::rename(other, out);
       },
       "other\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing log.txt and clearing history makes each case begin a new file with a header instead
    // of continuing the previous case.
    std::filesystem::remove(out);
    history.Clear();
    form.from = u"1";
    form.to = u"3";
    ServeRange(1, 3);
    during_fetch = [&](const std::u16string& url) {
      if (url == Url(3)) c.change();
    };
    EXPECT_EQ(Run().result, RunResult::Completed);
    // Messages 1 and 2 went to the file that is gone; the restarted file holds a fresh header when
    // removed, and the foreign line with no added header when replaced.
    EXPECT_EQ(Out("log.txt"), c.kept + Line(3, "body 3") + Footer());
  }
}

TEST_F(HarvestFailureTest, CancelOnTheFirstMessageChangesNothing) {
  ServeRange(1, 3);
  // Cancel raised during the first fetch stops before anything is written; the box and the status
  // both report 0 messages handled.
  during_fetch = [&](const std::u16string&) { pump.cancel = true; };
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Stopped);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"処理を中断します。MSG:0まで処理しました。"});
  EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
  EXPECT_EQ(form.status, u"処理中断 MSG:0まで処理済み");
  EXPECT_EQ(form.from, u"1");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
  EXPECT_TRUE(history.empty());
}

TEST_F(HarvestFailureTest, CancelLaterClosesTheFileAndRemembersWhereToGoOn) {
  form.from = u"50";
  form.to = u"60";
  ServeRange(50, 60);
  // The assignment sets cancel only while message 57 is fetched, so 50 through 56 are written: 7
  // messages, from becomes 57, and history keeps 50 as start and 56 as last.
  during_fetch = [&](const std::u16string& url) { pump.cancel = url == Url(57); };
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Stopped);
  EXPECT_EQ(summary.messages_handled, 7);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"処理を中断します。MSG:56まで処理しました。"});
  EXPECT_EQ(form.status, u"処理中断 MSG:56まで処理済み");
  EXPECT_EQ(form.from, u"57");
  EXPECT_EQ(history.Entry(0).last_msg_no, u"56");
  EXPECT_EQ(history.Entry(0).from, u"50");
  std::string out = Out("log.txt");
  // The file must end in exactly one footer, its last 200 bytes.
  EXPECT_EQ(out.substr(out.size() - 200), Footer());
}

TEST_F(HarvestFailureTest, CancelDuringATimedOutRequestSkipsItsRetry) {
  fetcher.Script(Url(1), {TimedOut()});
  // Cancel during the timed-out request means its retry never goes out: one request in all.
  during_fetch = [&](const std::u16string&) { pump.cancel = true; };
  EXPECT_EQ(Run().result, RunResult::Stopped);
  EXPECT_EQ(fetcher.requests.size(), 1u);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"処理を中断します。MSG:0まで処理しました。"});
}

TEST_F(HarvestFailureTest, CancelDuringTheEmptyAnswerPauseStopsAfterTheNextRequest) {
  fetcher.Script(Url(1), {Data("")});
  // on_pump runs during the pause before the retry; the retry still goes out (two requests, one
  // sleep) and the run stops after it.
  pump.on_pump = [&] { pump.cancel = true; };
  EXPECT_EQ(Run().result, RunResult::Stopped);
  EXPECT_EQ(fetcher.requests.size(), 2u);
  EXPECT_EQ(pump.sleeps, 1);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"処理を中断します。MSG:0まで処理しました。"});
}

TEST_F(HarvestFailureTest, DataErrorYesThenDoNotAskAgain) {
  // error 0 makes each data error ask; yes writes message 2 empty and goes on, then declining to
  // be asked again sets form.error to 1, so message 3 is written empty without a question and the
  // third box is the completion question.
  form.error = 0;
  ServeRange(1, 4);
  fetcher.Script(Url(2), {Data("<html><p>gone</p></html>")});
  fetcher.Script(Url(3), {Data("<html><p>gone too</p></html>")});
  form.to = u"4";
  dialogs.yes_no_answers = {true, false};
  EXPECT_EQ(Run().result, RunResult::Completed);
  std::vector<std::u16string> texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].rfind(u"有効なメッセージが取得できませんでした\r\n", 0), 0u);
  // The data-error box shows part of the page, so the page's text appears in it.
  EXPECT_NE(texts[0].find(u"gone"), std::u16string::npos);
  EXPECT_EQ(texts[1], u"次にデータ受信エラーが発生した際もこの確認画面を表示しますか？");
  EXPECT_EQ(texts[2], u"処理が完了しました\r\n結果を表示しますか？");
  EXPECT_EQ(form.error, 1);
  EXPECT_EQ(Out("log.txt"),
            "H\r\n" + Line(1, "body 1") + Line(2, "") + Line(3, "") + Line(4, "body 4") + Footer());
}

TEST_F(HarvestFailureTest, DataErrorNoStopsTheRun) {
  form.error = 0;
  ServeRange(1, 3);
  fetcher.Script(Url(2), {Data("<html>nothing</html>")});
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Stopped);
  // Stopping at message 2 keeps message 1: the status reports 1 handled, from is 2 and the file is
  // closed with its footer.
  EXPECT_EQ(form.status, u"処理中断 MSG:1まで処理済み");
  EXPECT_EQ(form.from, u"2");
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Line(1, "body 1") + Footer());
  EXPECT_EQ(history.Entry(0).last_msg_no, u"1");
}

TEST_F(HarvestFailureTest, HostilePagesEndInTheirMessageAndAWholeFile) {
  const std::string two_mb(2000000, 'a');
  const std::string big_body(1999900, 'b');  // the page stays within 2,000,001 bytes
  struct Case {
    const char* name;
    std::string page;
    bool jis, link_removal;
    std::string line;  // the message as written; empty: compare only the frame
    bool data_error;
  } cases[] = {
      {"markers missing", "<html><p>moved</p></html>", false, false, Line(1, ""), true},
      {"2 MB of one character", two_mb, false, false, Line(1, ""), true},
      {"2 MB of '<'", std::string(2000000, '<'), false, false, Line(1, ""), true},
      {"nearly 2 MB inside the markers", Page("Topic", big_body), false, false, Line(1, big_body),
       false},
      {"broken link markup, link removal on",
       Page("Topic", "see <a href=x>link</a> and <a href=broken"), false, true,
       Line(1, "see link and <a href=broken"), false},
      {"link without its end", Page("Topic", "<A HREF=x>open"), false, true,
       Line(1, "<A HREF=x>open"), false},
      {"malformed JIS", "<t>T</t><b>\x1b$B\x30\x21\x30\x1b$\x1b(Q\xff\x80x\x1b(B</b>", true, false,
       "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string board(kBoardFile);
    // 12 is the length of "charchange=1", so the value changes from 1 to 2 in place for the JIS
    // case only.
    if (c.jis) board.replace(board.find(u"charchange=1"), 12, u"charchange=2");
    dir.Write("test.bbs", SjisLines(board));
    std::u16string output(kOutputFile);
    // Inserting special=01 ahead of the [html1] section turns link removal on for the two link
    // cases.
    if (c.link_removal) output.insert(output.find(u"[html1]"), u"special=01\n");
    dir.Write("test.out", SjisLines(output));
    // Each case starts without log.txt and with empty history and dialogs, so the file and boxes
    // hold only this case's single message.
    std::filesystem::remove(dir.path() / "out/log.txt");
    history.Clear();
    dialogs.shown.clear();
    dialogs.yes_no_answers = {true, true, false};  // go on, ask again, no result
    form.error = 0;
    form.from = u"1";
    form.to = u"1";
    fetcher.Script(Url(1), {Data(c.page)});

    EXPECT_EQ(Run().result, RunResult::Completed);
    std::vector<std::u16string> texts = Texts();
    ASSERT_EQ(texts.size(), c.data_error ? 3u : 1u);
    if (c.data_error) {
      EXPECT_EQ(texts[0].rfind(u"有効なメッセージが取得できませんでした\r\n", 0), 0u);
      EXPECT_LT(texts[0].size(), 800u);  // five preview lines of at most 100 characters
    }
    const std::string out = Out("log.txt");
    // Guards the substr calls below: the header start "H\r\n1:" is 5 bytes and the footer 200.
    ASSERT_GE(out.size(), 5u + 200u);
    EXPECT_EQ(out.substr(0, 5), "H\r\n1:");
    EXPECT_EQ(out.substr(out.size() - 200), Footer());
    // With an empty expected line, as in the JIS case, only the header start and the footer are
    // checked.
    if (!c.line.empty()) {
      EXPECT_EQ(out, "H\r\n" + c.line + Footer());
    }
    EXPECT_EQ(history.Entry(0).last_msg_no, u"1");
  }
}

TEST_F(HarvestFailureTest, OutputErrorGoesToTheErrorDialogAndRetryRepeatsTheStep) {
  // A folder named taken.txt makes the output open fail; Retry repeats only that step, so the page
  // is fetched once, and Abort on the second box leaves history empty.
  std::filesystem::create_directories(dir.path() / "out/taken.txt");
  form.outfile = OutDir() + u"taken.txt";
  ServeRange(1, 3);
  dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Retry, AbortRetryIgnore::Abort};
  EXPECT_EQ(Run().result, RunResult::Aborted);
  std::vector<RecordingDialogs::Shown> boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.kind, Kind::AbortRetryIgnore);
    EXPECT_EQ(box.title, u"エラー");
    EXPECT_FALSE(box.text.empty());
  }
  EXPECT_EQ(fetcher.requests.size(), 1u);
  EXPECT_TRUE(history.empty());
}

TEST_F(HarvestFailureTest, AnOutputThatIsNoRegularFileIsRefusedWithoutWaiting) {
  // A FIFO would block open() until someone reads it, a device swallows or refuses the data.
  enum class Target { Device, FifoNobodyReads, FifoWithAReader };
  for (Target kind : {Target::Device, Target::FifoNobodyReads, Target::FifoWithAReader}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::filesystem::path out = dir.path() / "out/log.txt";
    std::filesystem::remove(out);
    int reader = -1;
    if (kind == Target::Device) {
      // /dev/full is a device, reached through a symlink named log.txt.
      std::filesystem::create_symlink("/dev/full", out);
    } else {
      ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
      // Opening the read end with O_NONBLOCK returns without a writer, giving a FIFO that has a
      // reader during the run.
      if (kind == Target::FifoWithAReader) reader = ::open(out.c_str(), O_RDONLY | O_NONBLOCK);
    }
    dialogs.shown.clear();
    ServeRange(1, 3);
    EXPECT_EQ(Run().result, RunResult::Aborted);
    std::vector<RecordingDialogs::Shown> boxes = dialogs.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::AbortRetryIgnore);
    EXPECT_EQ(boxes[0].title, u"エラー");
    EXPECT_EQ(boxes[0].text, u"通常のファイルではありません\r\n" + OutDir() + u"log.txt");
    EXPECT_TRUE(history.empty());
    // The reader stays open until after the run, so the FIFO had a reader throughout.
    if (reader >= 0) ::close(reader);
  }
}

TEST_F(HarvestFailureTest, DiskFillingUpDuringAContinuationKeepsEveryFileWhole) {
  // Long first messages, so that record.dat (written under the same limit) stays far below it.
  const std::string long_body(2000, 'x');
  ServeRange(1, 5);
  fetcher.Script(Url(1), {Data(Page("Topic", long_body))});
  EXPECT_EQ(Run().result, RunResult::Completed);
  const std::string first_run =
      "H\r\n" + Line(1, long_body) + Line(2, "body 2") + Line(3, "body 3") + Footer();
  ASSERT_EQ(Out("log.txt"), first_run);

  // Room for this run's slot and message 4, not for message 5.
  form.to = u"5";
  dialogs.shown.clear();
  dialogs.yes_no_answers = {true};
  RunSummary second;
  {
    // Worked numbers: first_run is 3 + 2004 + 10 + 10 + 200 = 2227 bytes, so the limit 2227 + 200
    // + 10 = 2437 equals the expected final file (old messages, 200-space slot, message 4,
    // footer), and message 5 is the write that goes over it.
    FileSizeLimit limit(first_run.size() + 200 + Line(4, "body 4").size());
    // The limit holds only across this run; leaving the block restores it before the checks.
    second = Run();
  }
  EXPECT_EQ(second.result, RunResult::Aborted);
  std::vector<RecordingDialogs::Shown> boxes = dialogs.Boxes();
  // The first box is the question answered yes; the second is the error, built from the EFBIG text
  // and the file path.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title, u"エラー");
  EXPECT_EQ(boxes[1].text, FromUtf8(std::strerror(EFBIG)) + u"\r\n" + OutDir() + u"log.txt");
  // Ended like a stop: one footer slot at the end, message 5 is where the next run begins.
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Line(1, long_body) + Line(2, "body 2") + Line(3, "body 3") +
                                std::string(200, ' ') + Line(4, "body 4") + Footer());
  EXPECT_EQ(form.from, u"5");
  EXPECT_EQ(history.Entry(0).last_msg_no, u"4");
  EXPECT_EQ(RecordLines().size(), 26u);
}

TEST_F(HarvestFailureTest, AbortAfterTheIndexLineFailedGoesOnAfterTheWrittenMessage) {
  // The message is written, then its index line fails and the user aborts: the message is in
  // its file, so it counts, and the next run neither writes it again nor blanks 200 bytes of it.
  form.createtitleindex = true;
  // A folder at log_idx.txt makes the index write fail after message 1 is already in log.txt.
  std::filesystem::create_directories(dir.path() / "out/log_idx.txt");
  ServeRange(1, 3);
  dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Abort};
  RunSummary aborted = Run();
  EXPECT_EQ(aborted.result, RunResult::Aborted);
  EXPECT_EQ(aborted.messages_handled, 1);
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Line(1, "body 1") + Footer());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.Entry(0).last_msg_no, u"1");
  EXPECT_EQ(history.Entry(0).total_count, u"1");
  EXPECT_EQ(form.from, u"2");

  std::filesystem::remove(dir.path() / "out/log_idx.txt");
  dialogs.yes_no_answers = {true, false};  // append to log.txt; no result
  EXPECT_EQ(Run().result, RunResult::Completed);
  // The second run appends after message 1: the old footer becomes 200 spaces, then messages 2 and
  // 3 and a new footer follow.
  EXPECT_EQ(Out("log.txt"), "H\r\n" + Line(1, "body 1") + std::string(200, ' ') +
                                Line(2, "body 2") + Line(3, "body 3") + Footer());
  // total_count 3 includes message 1 from the aborted run.
  EXPECT_EQ(history.Entry(0).total_count, u"3");
}

// A message whose write failed does not count toward its file: the files of a count split keep
// devidecnt messages each, in this run (Ignore) and in the next (after Abort).
TEST_F(HarvestFailureTest, AFailedWriteDoesNotShiftTheCountSplit) {
  // 6000 bytes cannot fit under the 4000-byte limit below, so only message 3's write fails; the
  // short messages fit.
  const std::string long_body(6000, 'x');
  struct {
    AbortRetryIgnore answer;
    RunResult result;
    std::string file_001, file_002, file_003;
  } cases[] = {
      {AbortRetryIgnore::Ignore, RunResult::Completed,
       "H\r\n" + Line(1, "body 1") + Line(2, "body 2") + Footer(),
       "H\r\n" + Line(4, "body 4") + Line(5, "body 5") + Footer(),
       "H\r\n" + Line(6, "body 6") + Line(7, "body 7") + Footer()},
      {AbortRetryIgnore::Abort, RunResult::Aborted,
       "H\r\n" + Line(1, "body 1") + Line(2, "body 2") + Footer(),
       "H\r\n" + std::string(200, ' ') + Line(3, "body 3") + Line(4, "body 4") + Footer(),
       "H\r\n" + Line(5, "body 5") + Line(6, "body 6") + Footer()},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directories(dir.path() / "out");
    history.Clear();
    dialogs.shown.clear();
    form.devide = true;
    form.devidekind = 0;
    // devidekind 0 with devidecnt 2 splits by count, two messages per file, named log_001, log_002
    // and so on.
    form.devidecnt = u"2";
    form.from = u"1";
    form.to = u"7";
    ServeRange(1, 7);
    fetcher.Script(Url(3), {Data(Page("Topic", long_body))});
    dialogs.abort_retry_ignore_answers = {c.answer};
    {
      // The limit covers the first run only; the follow-up run after Abort has none.
      FileSizeLimit limit(4000);
      EXPECT_EQ(Run().result, c.result);
    }
    if (c.result == RunResult::Aborted) {
      // The next run writes message 3 where it belongs.
      EXPECT_EQ(form.from, u"3");
      // Message 3 is now short enough to fit; the run goes up to 6 and continues log_002, which
      // already holds a header and footer from the failed attempt, hence the 200-space slot.
      fetcher.Script(Url(3), {Data(Page("Topic", "body 3"))});
      form.to = u"6";
      EXPECT_EQ(Run().result, RunResult::Completed);
    }
    EXPECT_EQ(Out("log_001.txt"), c.file_001);
    EXPECT_EQ(Out("log_002.txt"), c.file_002);
    EXPECT_EQ(Out("log_003.txt"), c.file_003);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/log_004.txt"));
    // Both cases end on the third file holding two messages, so the counts agree whichever answer
    // was given.
    EXPECT_EQ(history.Entry(0).file_seq, u"3");
    EXPECT_EQ(history.Entry(0).file_count, u"2");
  }
}

TEST_F(HarvestFailureTest, MissingOutputFolderIsCreatedOnYes) {
  // The new folder's parent out/ exists, so the run asks; yes creates it, and the second answer,
  // false, declines the result.
  form.outfile = OutDir() + u"new/log.txt";
  form.to = u"1";
  ServeRange(1, 1);
  dialogs.yes_no_answers = {true, false};
  EXPECT_EQ(Run().result, RunResult::Completed);
  ASSERT_GE(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], u"出力先のフォルダが存在しません（" + OutDir() +
                            u"new）\r\n新規にフォルダを作成しますか？");
  EXPECT_EQ(Out("new/log.txt"), "H\r\n" + Line(1, "body 1") + Footer());
}

TEST_F(HarvestFailureTest, MissingOutputFolderNotCreatedAbortsTheRun) {
  // In the second case out/a is missing too, so no question is asked and no answers are scripted;
  // an explaining box and then kWrongName follow, and out/ stays empty.
  struct {
    std::u16string outfile;
    std::vector<std::u16string> texts;
    std::deque<bool> answers;
  } cases[] = {
      {OutDir() + u"new/log.txt",
       {u"出力先のフォルダが存在しません（" + OutDir() + u"new）\r\n新規にフォルダを作成しますか？",
        kWrongName},
       {false}},
      {OutDir() + u"a/b/log.txt",
       {u"出力先のフォルダが存在しません（" + OutDir() + u"a/b）\r\nこの上のフォルダ（" + OutDir() +
            u"a）も存在しないので\r\n新規フォルダが作成出来ません",
        kWrongName},
       {}},
  };
  for (const auto& c : cases) {
    dialogs.shown.clear();
    dialogs.yes_no_answers = c.answers;
    form.outfile = c.outfile;
    form.to = u"1";
    ServeRange(1, 1);
    EXPECT_EQ(Run().result, RunResult::Aborted);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
  }
}

}  // namespace
}  // namespace threadminder
