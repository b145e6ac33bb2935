/*
 * Puts the Dialogs interface on a terminal: each box becomes one "tmind:" line on the error
 * stream, and questions are answered from the AnswerMode or by lines read from the input stream.
 * PrintBox, PrintAnswer and Prompt are the output and input steps the public methods share.
 * TerminalText and TerminalField turn control characters inert before outside text is printed. The
 * only state carried across calls is the unattended retry counter, which NewStep sets back to
 * zero.
 */
#include "cli/terminal_dialogs.h"

#include <istream>
#include <ostream>

#include "core/app_info.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

// Exact, case-sensitive comparison: every accepted spelling must be listed by the caller.
bool OneOf(const std::string& answer, std::initializer_list<std::string_view> words) {
  for (auto word : words)
    if (answer == word) return true;
  return false;
}

// Strips spaces, tabs and CR at both ends, so a CR LF line typed at the terminal still matches. An
// all-blank line gives an empty string.
std::string Trimmed(const std::string& line) {
  const auto begin = line.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const auto end = line.find_last_not_of(" \t\r");
  return line.substr(begin, end - begin + 1);
}

// C0 and C1 controls and DEL.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

// For example, "a\r\nb\rc" followed by ESC becomes "a\nb\nc?" before the UTF-8 conversion.
std::string TerminalText(std::u16string_view text) {
  std::u16string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      lines += u'\n';
      // Skipping the LF after a CR makes CR LF a single line break, not an empty line.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n' || c == u'\t' || !IsControl(c)) {
      lines += c;
    } else {
      lines += u'?';
    }
  }
  return ToUtf8(lines);
}

// No exception for CR, LF or TAB here: IsControl covers them all, so the field stays on one line.
std::string TerminalField(std::u16string_view text) {
  std::u16string field(text);
  for (char16_t& c : field)
    if (IsControl(c)) c = u'?';
  return ToUtf8(field);
}

TerminalDialogs::TerminalDialogs(AnswerMode mode, TerminalStreams streams)
    : mode_(mode), streams_(streams) {}

// Each box and answer goes out in one piece (stderr is unbuffered: one write per <<). The
// program's own name as a title says nothing on a line that begins "tmind:".
void TerminalDialogs::PrintBox(std::u16string_view title, std::u16string_view text) {
  // The progress line steps aside first, so the box does not land in the middle of it.
  if (before_output) before_output();
  std::string lines = TerminalText(text);
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  const std::string heading = title == kAppName ? "" : TerminalField(title) + ": ";
  // Built as one string so that the unbuffered stream writes the whole line at once.
  streams_.err << "tmind: " + heading + lines + '\n';
  streams_.err.flush();
}

void TerminalDialogs::PrintAnswer(std::string_view answer, std::string_view why) {
  streams_.err << "  -> " + std::string(answer) + " (" + std::string(why) + ")\n";
  streams_.err.flush();
}

std::optional<std::string> TerminalDialogs::Prompt(std::string_view prompt) {
  streams_.err << prompt;
  streams_.err.flush();
  std::string line;
  // At end of input or on a read failure, a newline ends the prompt line, so later output starts
  // on a fresh line.
  if (!std::getline(streams_.in, line)) {
    streams_.err << '\n';
    return std::nullopt;
  }
  return Trimmed(line);
}

void TerminalDialogs::ShowMessage(std::u16string_view title, DialogIcon icon,
                                  std::u16string_view text) {
  // When quiet, only error boxes are printed.
  if (quiet && icon != DialogIcon::Error) return;
  PrintBox(title, text);
}

bool TerminalDialogs::AskYesNo(std::u16string_view title, std::u16string_view text) {
  if (mode_ != AnswerMode::Ask) {
    // Quiet with --yes or --no answers without printing either the question or the answer.
    if (quiet) return mode_ == AnswerMode::Yes;
    PrintBox(title, text);
    const bool yes = mode_ == AnswerMode::Yes;
    PrintAnswer(yes ? "はい" : "いいえ", yes ? "--yes" : "--no");
    return yes;
  }
  // A No for want of a terminal ends what was under way: said even when quiet.
  PrintBox(title, text);
  if (!streams_.in_is_terminal) {
    PrintAnswer("いいえ", "no terminal to ask; use --yes or --no");
    return false;
  }
  // Any other reply asks again. End of input leaves the loop, and the answer is No.
  while (auto line = Prompt("はい/いいえ (y/n): ")) {
    if (OneOf(*line, {"y", "Y", "yes", "Yes", "YES", "はい"})) return true;
    if (OneOf(*line, {"n", "N", "no", "No", "NO", "いいえ"})) return false;
  }
  return false;
}

AbortRetryIgnore TerminalDialogs::AskAbortRetryIgnore(std::u16string_view title, DialogIcon,
                                                      std::u16string_view text) {
  PrintBox(title, text);
  switch (mode_) {
    case AnswerMode::No:
      PrintAnswer("中止", "--no");
      return AbortRetryIgnore::Abort;
    case AnswerMode::Yes:
      // The counter only grows until NewStep. With the limit of 3, a message gets waits of 1, 2
      // and 4 s, and the fourth error in it is answered Abort.
      if (unattended_retries_ < kUnattendedRetryLimit) {
        // 1, 2, 4 seconds: a server that is restarting gets time, a dead one ends the run soon.
        const std::chrono::seconds wait(1LL << unattended_retries_);
        ++unattended_retries_;
        PrintAnswer("再試行", "--yes, after " + std::to_string(wait.count()) + " s");
        // Without a pause callback the retry is returned at once.
        if (pause) pause(wait);
        return AbortRetryIgnore::Retry;
      }
      PrintAnswer("中止", "--yes retries used up");
      return AbortRetryIgnore::Abort;
    case AnswerMode::Ask:
      break;
  }
  if (!streams_.in_is_terminal) {
    PrintAnswer("中止", "no terminal to ask; use --yes or --no");
    return AbortRetryIgnore::Abort;
  }
  while (auto line = Prompt("中止/再試行/無視 (a/r/i): ")) {
    if (OneOf(*line, {"a", "A", "abort", "中止"})) return AbortRetryIgnore::Abort;
    if (OneOf(*line, {"r", "R", "retry", "再試行"})) return AbortRetryIgnore::Retry;
    if (OneOf(*line, {"i", "I", "ignore", "無視"})) return AbortRetryIgnore::Ignore;
  }
  // End of input while asking is taken as Abort.
  return AbortRetryIgnore::Abort;
}

std::optional<std::u16string> TerminalDialogs::AskText(std::u16string_view title,
                                                       std::u16string_view prompt,
                                                       std::u16string_view initial) {
  PrintBox(title, prompt);
  switch (mode_) {
    case AnswerMode::Yes:
      PrintAnswer(TerminalText(initial), "--yes");
      return std::u16string(initial);
    case AnswerMode::No:
      PrintAnswer("キャンセル", "--no");
      return std::nullopt;
    case AnswerMode::Ask:
      break;
  }
  if (!streams_.in_is_terminal) {
    PrintAnswer("キャンセル", "no terminal to ask");
    return std::nullopt;
  }
  auto line = Prompt("[" + TerminalText(initial) + "]: ");
  if (!line) return std::nullopt;
  // An empty line keeps the initial text shown in brackets; anything else typed replaces it.
  return line->empty() ? std::u16string(initial) : FromUtf8(*line);
}

void TerminalDialogs::Beep() {
  // No bell when stderr is not a terminal, so logs do not collect '\a' bytes.
  if (!streams_.err_is_terminal) return;
  streams_.err << '\a';
  streams_.err.flush();
}

}  // namespace threadminder
