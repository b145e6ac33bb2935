/*
 * Shows run progress on stderr. FormatProgressBar builds the bar text, and DisplayWidth measures
 * text in terminal columns. ProgressDisplay keeps the last RunProgress from Update and the status
 * from Show. On a terminal it redraws one line in place with a carriage return and erase-to-end.
 * Otherwise it writes whole lines, holding back per-message lines in held_ to thin them out. Clear
 * must come before other output and Finish at the end, so a held line is written and the line in
 * place is wiped or ended.
 */
#include "cli/progress_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "cli/terminal_dialogs.h"
#include "harvest/progress_line.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

std::string ClockText(long long seconds) {
  char text[32];
  // Hours appear only from an hour on: 3725 seconds gives "1:02:05", and 65 gives "1:05".
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

bool IsWide(char16_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// The text cut to at most `columns` terminal columns.
std::u16string FitColumns(std::u16string_view text, int columns) {
  std::u16string out;
  int used = 0;
  for (char16_t c : text) {
    const int width = IsWide(c) ? 2 : 1;
    // Stops at the first character that does not fit, so a wide character at the edge is dropped
    // rather than half shown.
    if (used + width > columns) break;
    out += c;
    used += width;
  }
  return out;
}

}  // namespace

int DisplayWidth(std::u16string_view text) {
  int width = 0;
  for (char16_t c : text) width += IsWide(c) ? 2 : 1;
  return width;
}

std::string FormatProgressBar(const RunProgress& p, int bar_width) {
  const long long done = std::max(0LL, p.done_count);
  // The total is at least the done count, so filled never exceeds bar_width. For example, from 1
  // to 120 with 37 done and a width of 20 gives 37*20/120 = 6 cells.
  const long long total = std::max(done, p.to_no - p.from_no + 1);
  const int filled =
      total > 0 ? static_cast<int>(std::min<long long>(bar_width, done * bar_width / total)) : 0;
  std::string text = "[" + std::string(filled, '#') + std::string(bar_width - filled, '-') + "] " +
                     std::to_string(done) + "/" + std::to_string(total);
  // Rate and time left appear only once a time per message is known. With to_no 120, msg_no 66 and
  // 0.8 s each, 55*0.8 = 44 gives "0:44".
  if (p.seconds_per_message > 0) {
    char rate[32];
    std::snprintf(rate, sizeof rate, " %.1f件/秒", 1.0 / p.seconds_per_message);
    text += rate;
    const long long left = std::max(0LL, p.to_no - p.msg_no + 1);
    text += " 残り " + ClockText(std::llround(left * p.seconds_per_message));
  }
  return text;
}

int TerminalColumns() {
  winsize size{};
  // Falls back to 80 when the ioctl fails or reports zero columns.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

ProgressDisplay::ProgressDisplay(std::ostream& err, bool terminal, int columns)
    : err_(err), terminal_(terminal), columns_(std::max(columns, 20)) {}

// Only stores the progress; it is drawn at the next Show.
void ProgressDisplay::Update(const RunProgress& progress) {
  progress_ = progress;
  has_progress_ = true;
}

void ProgressDisplay::Show(std::u16string_view status) {
  status_ = status;
  if (terminal_) {
    Draw();
    return;
  }
  // In a log, empty statuses, the line just written and the line already held are skipped.
  if (status_.empty() || status_ == last_printed_ || status_ == held_) return;
  const std::optional<long long> message = ProgressLineNumber(status_);
  if (message && message != line_message_) {
    line_message_ = message;
    // A log of a long run keeps one line per `every_` messages.
    const long long since = printed_message_ ? *message - *printed_message_ : every_;
    // Thinning, with every_ 10 and message 100 last printed: message 105 gives since 5, so its
    // line is held. Message 110 gives since 10, so it is printed. A first message line, or a
    // number that goes back (since <= 0), is always printed.
    if (since > 0 && since < every_) {
      held_ = status_;
      return;
    }
    printed_message_ = message;
    held_.clear();  // an older message's line: this one says more
  }
  // A status that is not a new message line (a retry, the ending) first flushes the held line, so
  // it stands after the message it belongs to.
  WriteHeldLine();
  PrintLine(status_);
}

void ProgressDisplay::PrintLine(std::u16string_view status) {
  last_printed_ = status;
  // One write per line: stderr is unbuffered, and this runs for every message.
  err_ << TerminalField(status) + '\n';
  err_.flush();
}

void ProgressDisplay::WriteHeldLine() {
  if (held_.empty()) return;
  const std::u16string line = std::move(held_);
  held_.clear();
  // held_ always carries the line of line_message_, so writing it makes that message the last one
  // printed.
  printed_message_ = line_message_;
  PrintLine(line);
}

void ProgressDisplay::Draw() {
  const std::string bar = has_progress_ ? FormatProgressBar(progress_, 20) : std::string();
  // The bar's columns plus the two spaces before it are reserved, and one column of the width is
  // left free.
  const int bar_columns = has_progress_ ? DisplayWidth(FromUtf8(bar)) + 2 : 0;
  const int room = std::max(0, columns_ - 1 - bar_columns);
  const std::u16string status = FitColumns(status_, room);
  std::string line = TerminalField(status);
  // The bar keeps its column while the status text changes length.
  if (has_progress_) line += std::string(room - DisplayWidth(status) + 2, ' ') + bar;
  // An unchanged line is not rewritten.
  if (line == drawn_) return;
  // \r returns to the line start and \x1b[K erases what a longer earlier line left behind.
  err_ << '\r' + line + "\x1b[K";
  err_.flush();
  drawn_ = std::move(line);
}

void ProgressDisplay::Clear() {
  if (!terminal_) WriteHeldLine();
  // Nothing to wipe when nothing is drawn.
  if (!terminal_ || drawn_.empty()) return;
  err_ << "\r\x1b[K";
  err_.flush();
  drawn_.clear();
}

void ProgressDisplay::Finish() {
  if (!terminal_) WriteHeldLine();
  if (!terminal_) return;
  // A newline leaves the drawn line standing, so later output starts on a fresh line.
  if (!drawn_.empty()) err_ << '\n';
  err_.flush();
  drawn_.clear();
}

}  // namespace threadminder
