#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "core/dialogs.h"

namespace threadminder {

// How questions are answered: --yes, --no, or by asking at the terminal.
enum class AnswerMode { Ask, Yes, No };

// The terminal tmind talks to; streams are injectable so tests need no terminal.
struct TerminalStreams {
  std::istream& in;
  std::ostream& err;
  bool in_is_terminal = false;
  bool err_is_terminal = false;
};

// Consecutive Retry answers --yes gives to the error dialog within one message before it
// answers Abort, so an unattended run against a dead server ends.
inline constexpr int kUnattendedRetryLimit = 3;

// Message boxes as "tmind: <text>" lines on stderr (UTF-8), "tmind: <title>: <text>" when the
// box has a title of its own. Yes/No: --yes → はい, --no → いいえ, else a prompt when stdin is a
// terminal, else いいえ. Abort/Retry/Ignore: --no → 中止, --yes → 再試行 after a pause that
// doubles from one second (at most kUnattendedRetryLimit in a row per message, then 中止), else
// a prompt on a terminal, else 中止.
class TerminalDialogs : public Dialogs {
 public:
  TerminalDialogs(AnswerMode mode, TerminalStreams streams);

  void ShowMessage(std::u16string_view title, DialogIcon icon, std::u16string_view text) override;
  bool AskYesNo(std::u16string_view title, std::u16string_view text) override;
  AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view title, DialogIcon icon,
                                       std::u16string_view text) override;
  std::optional<std::u16string> AskText(std::u16string_view title, std::u16string_view prompt,
                                        std::u16string_view initial) override;
  void Beep() override;

  // The run has moved to another message: unattended retries count from zero again.
  void NewStep() { unattended_retries_ = 0; }
  // Called before anything is printed, so a progress line can step aside.
  std::function<void()> before_output;
  // Waits before an unattended retry; without it the retry comes at once.
  std::function<void(std::chrono::milliseconds)> pause;
  // Only errors are printed: notices, and questions answered without asking, stay silent.
  bool quiet = false;

 private:
  void PrintBox(std::u16string_view title, std::u16string_view text);
  void PrintAnswer(std::string_view answer, std::string_view why);
  // A line typed at the prompt; nullopt at the end of input.
  std::optional<std::string> Prompt(std::string_view prompt);

  AnswerMode mode_;
  TerminalStreams streams_;
  int unattended_retries_ = 0;
};

// A message's text for the terminal: UTF-8, CR LF and lone CR as line feeds. Every other control
// character but TAB shows as "?": page text reaches the terminal here, and an ESC from a page
// must not become a terminal command.
std::string TerminalText(std::u16string_view text);
// One field of a line (a status, a history column): as TerminalText, with TAB and line breaks
// shown as "?" too.
std::string TerminalField(std::u16string_view text);

}  // namespace threadminder
