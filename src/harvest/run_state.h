#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/main_settings.h"
#include "core/board_definition.h"
#include "core/output_type.h"
#include "core/template_expansion.h"
#include "harvest/output_io.h"
#include "harvest/run_condition.h"
#include "history/history_store.h"
#include "text/date_time.h"

namespace threadminder {

// The state of one harvest run, handed from start-up to the loop, the extraction and the
// output writer.
struct HarvestRunState {
  BoardDefinition board;
  OutputType output;
  std::vector<std::u16string> item_values;
  bool all_items_empty = true;
  bool ask_on_error = true;
  std::u16string page_text;
  std::u16string topic_title;

  long long msg_no = 0;
  long long from_no = 0;
  long long max_msg_no = 0;
  long long last_msg_no = 0;
  long long done_count = 0;
  long long without_items_count = 0;  // handled messages whose page gave no item
  int timeout_retries = 0;
  long page_status = 0;         // HTTP status of the last answer; 0 after a failure
  long long missing_pages = 0;  // handled messages answered 404 or 410
  long long busy_answers = 0;   // 429 / 503 answers waited out
  DateTime start_time;
  std::chrono::milliseconds start_elapsed{0};  // Clock::Elapsed at the start, for durations

  HistoryEntry new_history;
  int history_index = -1;

  long long file_seq = 1;
  long long file_count = 0;
  long long prev_file_seq = 1;
  std::u16string current_file;
  bool open_after_first = false;

  // Output writer bookkeeping, so a step repeated after Retry never writes twice: the run has
  // entered current_file and not yet written its footer (the file then ends in a blank slot
  // kept for the footer), and the message already written.
  bool footer_due = false;
  std::optional<long long> written_msg_no;
  // current_file held open between its messages; closed when the run leaves the file or ends.
  KeptOutputFile kept_file;
  // A file the count split found absent a moment ago: the journal, about to record that the run
  // enters it, need not look it up again. Empty once used or when the split looked at no file.
  std::u16string seen_absent;
};

}  // namespace threadminder
