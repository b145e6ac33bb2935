#include "cli/terminal_dialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <vector>

#include "write_log.h"

namespace threadminder {
namespace {

struct Terminal {
  std::istringstream in;
  std::ostringstream err;
  TerminalDialogs dialogs;
  Terminal(AnswerMode mode, std::string typed = "", bool in_terminal = false,
           bool err_terminal = false)
      : in(std::move(typed)), dialogs(mode, {in, err, in_terminal, err_terminal}) {}
};

TEST(TerminalDialogs, MessagesGoToStderrAsLinesOfUtf8) {
  Terminal t(AnswerMode::Ask);
  int cleared = 0;
  t.dialogs.before_output = [&] { ++cleared; };
  t.dialogs.ShowMessage(u"Threadminder", DialogIcon::Error,
                        u"原因不明のエラー\r\n二行目\r三行目\r\n");
  EXPECT_EQ(t.err.str(), "tmind: 原因不明のエラー\n二行目\n三行目\n");
  EXPECT_EQ(cleared, 1);
}

// One prefix for everything tmind says; a box with a title of its own keeps it.
TEST(TerminalDialogs, TitlesOtherThanTheProgramsNameAreShown) {
  Terminal t(AnswerMode::No);
  t.dialogs.ShowMessage(u"Threadminder - 削除確認", DialogIcon::Warning, u"削除しますか");
  t.dialogs.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, u"Permission denied\r\n/out/t.html");
  EXPECT_EQ(t.err.str(),
            "tmind: Threadminder - 削除確認: 削除しますか\n"
            "tmind: エラー: Permission denied\n/out/t.html\n  -> 中止 (--no)\n");
}

// Page text reaches the terminal in boxes (the data-error preview): its control characters
// must not drive the terminal. Each box and answer is one write, never torn by other output.
TEST(TerminalDialogs, ControlCharactersArePrintedInertInOneWrite) {
  testing::WriteLog log;
  std::istringstream in;
  TerminalDialogs dialogs(AnswerMode::No, {in, log.stream, false, false});
  dialogs.ShowMessage(u"Threadminder", DialogIcon::Error,
                      u"a\x1b]0;title\x07"
                      u"b\tc\x7f\u009b2J\x01"
                      u"d\r\ne");
  dialogs.AskYesNo(u"Threadminder", u"続けますか？");
  EXPECT_EQ(log.writes,
            (std::vector<std::string>{"tmind: a?]0;title?b\tc??2J?d\ne\n", "tmind: 続けますか？\n",
                                      "  -> いいえ (--no)\n"}));
  EXPECT_EQ(TerminalField(u"a\tb\r\nc\x1b"), "a?b??c?");
}

TEST(TerminalDialogs, AnswersWithoutATerminal) {
  struct Case {
    AnswerMode mode;
    bool yes_no;
    AbortRetryIgnore choice;
  } cases[] = {
      {AnswerMode::Yes, true, AbortRetryIgnore::Retry},
      {AnswerMode::No, false, AbortRetryIgnore::Abort},
      {AnswerMode::Ask, false, AbortRetryIgnore::Abort},  // nobody to ask: the safe answer
  };
  for (const auto& c : cases) {
    Terminal t(c.mode, "y\nr\n");  // typed input is ignored without a terminal
    EXPECT_EQ(t.dialogs.AskYesNo(u"Threadminder", u"続けますか？"), c.yes_no);
    EXPECT_EQ(t.dialogs.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, u"タイムアウト"),
              c.choice);
    EXPECT_NE(t.err.str().find("tmind: 続けますか？\n  -> "), std::string::npos);
    EXPECT_NE(t.err.str().find("tmind: エラー: タイムアウト\n  -> "), std::string::npos);
  }
}

// --yes keeps an unattended run going, but not for ever against a server that never answers:
// each retry waits twice as long as the one before, and the pauses start over at a new message.
TEST(TerminalDialogs, YesRetriesABoundedNumberOfTimesPerMessage) {
  Terminal t(AnswerMode::Yes);
  std::vector<std::chrono::milliseconds> pauses;
  t.dialogs.pause = [&](std::chrono::milliseconds wait) { pauses.push_back(wait); };
  auto ask = [&] { return t.dialogs.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, u"x"); };
  for (int i = 0; i < kUnattendedRetryLimit; ++i) EXPECT_EQ(ask(), AbortRetryIgnore::Retry);
  EXPECT_EQ(ask(), AbortRetryIgnore::Abort);
  EXPECT_EQ(pauses,
            (std::vector<std::chrono::milliseconds>{
                std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4)}));
  EXPECT_NE(t.err.str().find("  -> 再試行 (--yes, after 4 s)\n"), std::string::npos);
  t.dialogs.NewStep();
  EXPECT_EQ(ask(), AbortRetryIgnore::Retry);
  EXPECT_EQ(pauses.back(), std::chrono::seconds(1));
}

// -q: only errors reach stderr. A question nobody answered still says why the answer was No,
// since that ends what was under way.
TEST(TerminalDialogs, QuietPrintsOnlyErrors) {
  struct Case {
    AnswerMode mode;
    std::function<void(TerminalDialogs&)> show;
    bool printed;
  } cases[] = {
      {AnswerMode::Yes,
       [](TerminalDialogs& d) { d.ShowMessage(u"Threadminder", DialogIcon::Error, u"x"); }, true},
      {AnswerMode::Yes,
       [](TerminalDialogs& d) { d.ShowMessage(u"Threadminder", DialogIcon::Information, u"x"); },
       false},
      {AnswerMode::Yes,
       [](TerminalDialogs& d) { d.ShowMessage(u"Threadminder", DialogIcon::Warning, u"x"); },
       false},
      {AnswerMode::Yes, [](TerminalDialogs& d) { EXPECT_TRUE(d.AskYesNo(u"Threadminder", u"x")); },
       false},
      {AnswerMode::No, [](TerminalDialogs& d) { EXPECT_FALSE(d.AskYesNo(u"Threadminder", u"x")); },
       false},
      {AnswerMode::Ask, [](TerminalDialogs& d) { EXPECT_FALSE(d.AskYesNo(u"Threadminder", u"x")); },
       true},
      {AnswerMode::No,
       [](TerminalDialogs& d) { d.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, u"x"); }, true},
  };
  for (const Case& c : cases) {
    Terminal t(c.mode);
    t.dialogs.quiet = true;
    c.show(t.dialogs);
    EXPECT_EQ(!t.err.str().empty(), c.printed) << t.err.str();
  }
}

TEST(TerminalDialogs, PromptsOnATerminal) {
  Terminal t(AnswerMode::Ask, "maybe\nはい\nn\nx\ni\nR\n", true);
  EXPECT_TRUE(t.dialogs.AskYesNo(u"Threadminder", u"q1"));
  EXPECT_FALSE(t.dialogs.AskYesNo(u"Threadminder", u"q2"));
  EXPECT_EQ(t.dialogs.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, u"e1"),
            AbortRetryIgnore::Ignore);
  EXPECT_EQ(t.dialogs.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, u"e2"),
            AbortRetryIgnore::Retry);
  // End of input: No and Abort.
  EXPECT_FALSE(t.dialogs.AskYesNo(u"Threadminder", u"q3"));
  EXPECT_EQ(t.dialogs.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, u"e3"),
            AbortRetryIgnore::Abort);
  EXPECT_NE(t.err.str().find("はい/いいえ (y/n): "), std::string::npos);
  EXPECT_NE(t.err.str().find("中止/再試行/無視 (a/r/i): "), std::string::npos);
}

TEST(TerminalDialogs, ExplicitAnswersWinOverATerminal) {
  Terminal t(AnswerMode::No, "y\n", true);
  EXPECT_FALSE(t.dialogs.AskYesNo(u"Threadminder", u"q"));
  EXPECT_EQ(t.err.str().find("(y/n)"), std::string::npos);
}

TEST(TerminalDialogs, TextInput) {
  Terminal typed(AnswerMode::Ask, "新しい\n\n", true);
  EXPECT_EQ(typed.dialogs.AskText(u"T", u"コメント", u"old"), u"新しい");
  EXPECT_EQ(typed.dialogs.AskText(u"T", u"コメント", u"old"), u"old");  // empty keeps it
  Terminal none(AnswerMode::Ask);
  EXPECT_EQ(none.dialogs.AskText(u"T", u"コメント", u"old"), std::nullopt);
}

TEST(TerminalDialogs, BeepOnlyOnATerminal) {
  Terminal piped(AnswerMode::Ask);
  piped.dialogs.Beep();
  EXPECT_EQ(piped.err.str(), "");
  Terminal tty(AnswerMode::Ask, "", false, true);
  tty.dialogs.Beep();
  EXPECT_EQ(tty.err.str(), "\a");
}

}  // namespace
}  // namespace threadminder
