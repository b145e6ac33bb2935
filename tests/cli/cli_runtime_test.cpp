/*
 * Checks the pieces a command-line run reports through: the exit status for each way a run ends,
 * the progress bar text, the progress display on and off a terminal, the event pump's sleeping and
 * cancelling, the run summary and the one-line history listing. ProgressDisplay is driven as a run
 * drives it: Update hands it the counts for the bar, Show draws a status, Clear wipes the drawn
 * line before other output, and Finish closes it off. Output goes to a string stream, or to a
 * WriteLog when the number of writes matters as well as the text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>

#include "cli/cli_event_pump.h"
#include "cli/exit_status.h"
#include "cli/progress_display.h"
#include "cli/run_summary.h"
#include "cli/tmind_commands.h"
#include "text/cp932.h"
#include "write_log.h"

namespace threadminder {
namespace {

// Each RunResult has its own exit status, and Completed alone gives zero.
TEST(ExitStatus, OneStatusPerEnding) {
  EXPECT_EQ(ExitStatusFor(RunResult::Completed), 0);
  EXPECT_EQ(ExitStatusFor(RunResult::Refused), 2);
  EXPECT_EQ(ExitStatusFor(RunResult::Stopped), 3);
  EXPECT_EQ(ExitStatusFor(RunResult::Aborted), 4);
}

// Worked numbers: messages 1 to 100 with 50 done at 2 s each fill 5 of 10 cells, show a rate of
// 0.5 per second and leave 50 × 2 = 100 s, shown as 1:40; before any time per message is known, no
// rate or time left is shown.
TEST(ProgressBar, DoneOfTotalRateAndTimeLeft) {
  RunProgress p;
  p.from_no = 1;
  p.to_no = 100;
  p.msg_no = 1;
  EXPECT_EQ(FormatProgressBar(p, 10), "[----------] 0/100");
  p.msg_no = 51;
  p.done_count = 50;
  p.seconds_per_message = 2;
  EXPECT_EQ(FormatProgressBar(p, 10), "[#####-----] 50/100 0.5件/秒 残り 1:40");
  p.to_no = 5000;  // the newest number grew
  // 50 of 5000 fills none of the 10 cells, and 4950 left × 2 s = 9900 s is shown as 2:45:00.
  EXPECT_EQ(FormatProgressBar(p, 10), "[----------] 50/5000 0.5件/秒 残り 2:45:00");
  p.to_no = 10;  // more handled than asked for at first: never more than full
  // The range 1..10 is smaller than the 50 done, so the total shown becomes 50, the bar is full
  // and no time is left.
  EXPECT_EQ(FormatProgressBar(p, 4), "[####] 50/50 0.5件/秒 残り 0:00");
}

// Off a terminal there is no bar: Update alone prints nothing, a status equal to the last one is
// not repeated, an empty status prints nothing, and each printed status ends with a newline.
TEST(ProgressDisplay, WithoutATerminalOneLinePerStatusChange) {
  std::ostringstream err;
  ProgressDisplay display(err, false);
  RunProgress p;
  display.Update(p);
  display.Show(u"初期設定");
  display.Show(u"初期設定");
  display.Show(u"");
  display.Show(u"msg( 1 ) 取得中");
  display.Finish();
  EXPECT_EQ(err.str(), "初期設定\nmsg( 1 ) 取得中\n");
}

// Runs for every message: each line leaves in one write, and a status holding page text
// cannot send escape sequences.
TEST(ProgressDisplay, EachLineIsOneWriteWithControlsMadeInert) {
  for (bool terminal : {false, true}) {
    testing::WriteLog log;
    ProgressDisplay display(log.stream, terminal, 40);
    display.Show(u"msg( 1 ) 取得中");
    display.Show(u"msg( 2 ) \x1b[2J取得中");
    ASSERT_EQ(log.writes.size(), 2u) << terminal;
    // On a terminal a line starts with a carriage return and ends with the erase-to-end-of-line
    // sequence instead of a newline; the ESC byte from the page text arrives as '?'.
    EXPECT_EQ(log.writes[0], terminal ? "\rmsg( 1 ) 取得中\x1b[K" : "msg( 1 ) 取得中\n");
    EXPECT_EQ(log.writes[1], terminal ? "\rmsg( 2 ) ?[2J取得中\x1b[K" : "msg( 2 ) ?[2J取得中\n");
  }
}

// On a terminal the bar and the status share one line rewritten in place, so only Finish emits a
// newline and Clear emits the bare erase sequence just once.
TEST(ProgressDisplay, OnATerminalOneLineRedrawnInPlace) {
  std::ostringstream err;
  ProgressDisplay display(err, true, 60);
  RunProgress p;
  p.from_no = 1;
  p.to_no = 10;
  p.msg_no = 1;
  display.Update(p);
  display.Show(u"msg( 1 ) 取得中");
  display.Show(u"msg( 1 ) 取得中");  // nothing new: nothing drawn
  display.Clear();
  display.Show(u"取得完了");
  display.Finish();
  const std::string text = err.str();
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  EXPECT_EQ(text.rfind("\r\x1b[K"), text.find("\r\x1b[K"));  // cleared once
  EXPECT_NE(text.find("msg( 1 ) 取得中"), std::string::npos);
  EXPECT_NE(text.find("取得完了"), std::string::npos);
  // A width of 60 gives a 20-cell bar, empty because none of the 10 messages is done yet.
  EXPECT_NE(text.find("[--------------------] 0/10"), std::string::npos);
  // Each drawn line fits the terminal.
  std::size_t start = 0;
  // The text between each carriage return and the following erase sequence is measured, and 59 is
  // the terminal width of 60 less one column.
  while ((start = text.find('\r', start)) != std::string::npos) {
    const std::size_t end = text.find("\x1b[K", start);
    EXPECT_LE(DisplayWidth(FromUtf8(text.substr(start + 1, end - start - 1))), 59);
    start = end;
  }
}

// A log of a long run: one message line per N messages, but every other status in full, each
// after the line of the message it belongs to.
TEST(ProgressDisplay, WithoutATerminalMessageLinesAreThinnedOut) {
  // With thinning set to 100, message lines print at 1 and 101; 120 and 131 print because another
  // status for them follows, and 130 because Clear comes before a message box. Counting restarts
  // from the last printed line, so 131 + 100 gives 231, and 250 prints as the last message before
  // the final status.
  std::ostringstream err;
  ProgressDisplay display(err, false);
  display.ThinOutMessageLines(100);
  display.Show(u"初期設定");
  for (int n = 1; n <= 250; ++n) {
    display.Show(u"msg( " + FromUtf8(std::to_string(n)) + u" ) 取得中");
    if (n == 120) display.Show(u"msg( 120 ) 取得中 - リトライ(1/2)");
    if (n == 130) display.Clear();  // a message box comes next
    if (n == 131) display.Show(u"msg( 131 ) 取得中 (サーバビジー1秒後に再試行)");
  }
  display.Show(u"取得完了");
  display.Finish();
  EXPECT_EQ(err.str(),
            "初期設定\nmsg( 1 ) 取得中\nmsg( 101 ) 取得中\n"
            "msg( 120 ) 取得中\nmsg( 120 ) 取得中 - リトライ(1/2)\n"
            "msg( 130 ) 取得中\n"
            "msg( 131 ) 取得中\nmsg( 131 ) 取得中 (サーバビジー1秒後に再試行)\n"
            "msg( 231 ) 取得中\nmsg( 250 ) 取得中\n取得完了\n");
}

// A width of 40 leaves 39 columns, and each 長 takes two, so 19 fit in 38 columns; the substring
// drops the leading carriage return and the three-byte erase sequence.
TEST(ProgressDisplay, LongStatusIsCutToTheTerminal) {
  std::ostringstream err;
  ProgressDisplay display(err, true, 40);
  display.Show(std::u16string(100, u'長'));
  const std::string text = err.str();
  EXPECT_EQ(DisplayWidth(FromUtf8(text.substr(1, text.size() - 4))), 38);
}

// PumpEvents calls on_pump once per call; Sleep waits the full time until cancel is requested,
// after which even a 60 s sleep returns in under 30 s.
TEST(CliEventPump, SleepsForRealAndStopsOnCancel) {
  CliEventPump pump;
  int pumps = 0;
  pump.on_pump = [&] { ++pumps; };
  pump.PumpEvents();
  EXPECT_EQ(pumps, 1);

  auto start = std::chrono::steady_clock::now();
  pump.Sleep(std::chrono::milliseconds(120));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));

  EXPECT_FALSE(pump.CancelRequested());
  pump.RequestCancel();
  EXPECT_TRUE(pump.CancelRequested());
  start = std::chrono::steady_clock::now();
  pump.Sleep(std::chrono::seconds(60));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// In a child process: the handler's flag is process-wide. A logout (SIGHUP) and a stop request
// (SIGTERM) end a run as Ctrl-C does.
TEST(CliEventPumpDeathTest, FirstInterruptCancelsSecondEndsAtOnce) {
  // For each signal, the first raise must only set the interrupt flag and cancel the pump
  // (otherwise the child exits 1), and the second must end the process with status 130 before it
  // reaches _Exit(2).
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          InstallInterruptHandler(false);
          CliEventPump pump;
          std::raise(signal_number);
          if (!InterruptRequested() || !pump.CancelRequested()) std::_Exit(1);
          pump.PumpEvents();
          std::raise(signal_number);
          std::_Exit(2);
        },
        ::testing::ExitedWithCode(130), "")
        << signal_number;
  }
}

// Messages written is messages_handled, or with nooutblank set 12 − 3 = 9, without those that had
// no items. Elapsed time under a minute shows tenths of a second (2345 ms is 2.3 s), then m:ss (75
// s is 1:15), then h:mm:ss. The next start is the form's from value, and files written counts the
// listed files.
TEST(RunSummary, FiguresOfTheRun) {
  RunSummary summary;
  summary.messages_handled = 12;
  summary.messages_without_items = 3;
  summary.files_written = {u"/o/t_001.html", u"/o/t_001_idx.html", u"/o/t_002.html"};
  MainSettings form;
  form.from = u"13";
  struct Case {
    bool no_blank;
    std::chrono::milliseconds elapsed;
    std::string written, elapsed_text;
  } cases[] = {
      {false, std::chrono::milliseconds(2345), "12", "2.3 s"},
      {true, std::chrono::milliseconds(75000), "9", "1:15"},
      {false, std::chrono::hours(2) + std::chrono::seconds(5), "12", "2:00:05"},
  };
  for (const auto& c : cases) {
    form.nooutblank = c.no_blank;
    EXPECT_EQ(RunSummaryText(summary, form, c.elapsed),
              "messages written: " + c.written +
                  "\nmessages without items: 3 (deleted or missing pages)\n"
                  "files written: 3\nelapsed: " +
                  c.elapsed_text + "\nnext run starts at: 13\n");
  }
}

// The 404/410 and 429/503 lines appear only for non-zero counts; the cases above, with both at
// zero, have neither.
TEST(RunSummary, MissingPagesAndBusyAnswersOnlyWhenThereWereAny) {
  RunSummary summary;
  summary.messages_handled = 5;
  summary.messages_without_items = 2;
  summary.missing_pages = 2;
  summary.busy_answers = 3;
  MainSettings form;
  form.from = u"6";
  EXPECT_EQ(RunSummaryText(summary, form, std::chrono::milliseconds(1000)),
            "messages written: 5\nmessages without items: 2 (deleted or missing pages)\n"
            "pages not found: 2 (HTTP 404/410)\nbusy answers waited out: 3 (HTTP 429/503)\n"
            "files written: 0\nelapsed: 1.0 s\nnext run starts at: 6\n");
}

// Columns are last date, title, first URL part, from..last message number and output file; a tab
// or ESC inside the title becomes '?', so the columns stay fixed.
TEST(HistoryLine, FieldsTabSeparated) {
  HistoryEntry e;
  e.last_date = u"2024/05/06 07:08:09";
  e.topic_title = u"【デモ】週末";
  e.url1 = u"http://127.0.0.1:8480/t?mid=";
  e.from = u"1";
  e.last_msg_no = u"120";
  e.outfile = u"/data/t.html";
  EXPECT_EQ(
      HistoryLine(e),
      "2024/05/06 07:08:09\t【デモ】週末\thttp://127.0.0.1:8480/t?mid=\t1..120\t/data/t.html");
  // A title from a page keeps its column and cannot drive the terminal.
  e.topic_title = u"a\tb\x1b[31mc";
  EXPECT_EQ(HistoryLine(e),
            "2024/05/06 07:08:09\ta?b?[31mc\thttp://127.0.0.1:8480/t?mid=\t1..120\t/data/t.html");
}

}  // namespace
}  // namespace threadminder
