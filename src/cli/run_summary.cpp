/*
 * Builds the report printed on standard output at the end of a run from a RunSummary and the form
 * after the run. Elapsed formats the duration, and RunSummaryText puts together the "name: value"
 * lines, adding the 404/410 and 429/503 lines only when their counts are above zero.
 */
#include "cli/run_summary.h"

#include <cstdio>

#include "cli/terminal_dialogs.h"

namespace threadminder {
namespace {

// Truncates to tenths of a second, not rounds. For example, 59 999 ms is 599 tenths and prints
// "59.9 s", 61 500 ms prints "1:01", and 3 725 000 ms prints "1:02:05". The hours field has no
// upper limit.
std::string Elapsed(std::chrono::milliseconds elapsed) {
  const long long tenths = elapsed.count() / 100;
  const long long seconds = tenths / 10;
  char text[48];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else if (seconds >= 60) {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld.%lld s", seconds, tenths % 10);
  }
  return text;
}

}  // namespace

std::string RunSummaryText(const RunSummary& summary, const MainSettings& form,
                           std::chrono::milliseconds elapsed) {
  // With --no-blank a message without items is counted but not written.
  const long long left_out = form.nooutblank ? summary.messages_without_items : 0;
  // messages_handled includes the messages without items, so with nooutblank, 10 handled and 3
  // without items print "messages written: 7".
  std::string text = "messages written: " + std::to_string(summary.messages_handled - left_out) +
                     "\n" +
                     "messages without items: " + std::to_string(summary.messages_without_items) +
                     " (deleted or missing pages)\n";
  // Lines a script only needs when the board said something unusual.
  if (summary.missing_pages > 0) {
    text += "pages not found: " + std::to_string(summary.missing_pages) + " (HTTP 404/410)\n";
  }
  if (summary.busy_answers > 0) {
    text +=
        "busy answers waited out: " + std::to_string(summary.busy_answers) + " (HTTP 429/503)\n";
  }
  // The next start goes through TerminalField, so any control character in form.from shows as "?"
  // and keeps the line to one line.
  return text + "files written: " + std::to_string(summary.files_written.size()) + "\n" +
         "elapsed: " + Elapsed(elapsed) + "\n" + "next run starts at: " + TerminalField(form.from) +
         "\n";
}

}  // namespace threadminder
