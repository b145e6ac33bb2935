#include "cli/terminal_dialogs.h"

#include <gtest/gtest.h>

#include <sstream>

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
  EXPECT_EQ(t.err.str(), "Threadminder: 原因不明のエラー\n二行目\n三行目\n");
  EXPECT_EQ(cleared, 1);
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
            (std::vector<std::string>{"Threadminder: a?]0;title?b\tc??2J?d\ne\n",
                                      "Threadminder: 続けますか？\n", "  -> いいえ (--no)\n"}));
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
    EXPECT_NE(t.err.str().find("Threadminder: 続けますか？\n  -> "), std::string::npos);
    EXPECT_NE(t.err.str().find("Threadminder: タイムアウト\n  -> "), std::string::npos);
  }
}

// --yes keeps an unattended run going, but not for ever against a server that never answers.
TEST(TerminalDialogs, YesRetriesABoundedNumberOfTimesPerMessage) {
  Terminal t(AnswerMode::Yes);
  auto ask = [&] { return t.dialogs.AskAbortRetryIgnore(u"エラー", DialogIcon::Error, u"x"); };
  for (int i = 0; i < kUnattendedRetryLimit; ++i) EXPECT_EQ(ask(), AbortRetryIgnore::Retry);
  EXPECT_EQ(ask(), AbortRetryIgnore::Abort);
  t.dialogs.NewStep();
  EXPECT_EQ(ask(), AbortRetryIgnore::Retry);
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
