#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "harvest/harvest_run.h"

namespace threadminder {

// "[#####-----] 37/120 1.2件/秒 残り 1:05": messages done of the total, the rate and the time
// left once known. `bar_width` counts the cells between the brackets.
std::string FormatProgressBar(const RunProgress& progress, int bar_width);

// Columns the text takes on a terminal: East Asian wide and full-width characters take two.
int DisplayWidth(std::u16string_view text);

// The run's status for the terminal. On a terminal one line redrawn in place: the status text
// and the progress bar. Otherwise one line per change of the status text; with
// ThinOutMessageLines(N) the per-message lines only every N messages, every other status
// (retries, busy pages, the ending) still in full, each after the message line it belongs to.
class ProgressDisplay {
 public:
  ProgressDisplay(std::ostream& err, bool terminal, int columns = 80);

  void Update(const RunProgress& progress);
  void Show(std::u16string_view status);
  void ThinOutMessageLines(long long every) { every_ = every; }
  // Steps aside before other output: the line in place is wiped; without a terminal the message
  // line held back is written first, so what follows stands after it.
  void Clear();
  // Leaves the last line standing at the end of the run.
  void Finish();

 private:
  void Draw();

  std::ostream& err_;
  bool terminal_;
  int columns_;
  bool has_progress_ = false;
  RunProgress progress_;
  std::u16string status_;
  std::string drawn_;            // what the line in place shows
  std::u16string last_printed_;  // the last status written as its own line
  void PrintLine(std::u16string_view status);
  void WriteHeldLine();

  long long every_ = 1;
  std::optional<long long> line_message_;     // the message of the last message line seen
  std::optional<long long> printed_message_;  // ... and of the last one written
  std::u16string held_;                       // a message line not written (yet)
};

// The width of the terminal on stderr, or 80.
int TerminalColumns();

}  // namespace threadminder
