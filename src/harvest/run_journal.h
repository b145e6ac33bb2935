#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/history_store.h"

namespace threadminder {

// A file as it stood before the run touched it: size -1 when it did not exist; `tail` holds its
// last bytes (the footer slot) when the run would blank them.
struct FileBefore {
  std::u16string path;
  long long size = -1;
  std::string tail;
};

// Where a run stands, kept in the home folder while it writes: enough for the next start to
// bring its files, its history entry and tmind.ini to the moment after the last message.
struct RunJournal {
  std::u16string topic_url;  // url1 + url2, for the user
  std::u16string topic_title;
  long long next_msg_no = 0;
  long long file_seq = 1;
  long long file_count = 0;
  // The file being written and the byte where the next message would start, with the bytes
  // that close it (its footer slot; empty for an output type without a footer).
  std::u16string current_file;
  long long offset = -1;
  std::string footer;
  // Its title index file and that file's size (-1: none yet).
  std::u16string index_file;
  long long index_size = -1;
  // A file the run was about to enter, and its index file, as they were before.
  std::optional<FileBefore> entering;
  std::optional<FileBefore> entering_index;
  // Which of the files above the run made (they did not exist before it).
  std::vector<std::u16string> created;

  // Whether a message was handled: only then do the history and tmind.ini change.
  bool handled = false;
  // The history entry to replace (its url1, url2, out_file, outfile, devidekind) and whether the
  // split kind is compared; the entry as a stop at this point would store it.
  HistoryEntry match;
  bool match_kind = true;
  HistoryEntry entry;
  // tmind.ini's [main] keys as a stop at this point would save them.
  std::vector<std::pair<std::u16string, std::u16string>> settings;
};

// "tmind.journal" in the home folder (`app_dir` ends in "/").
std::u16string JournalPath(std::u16string_view app_dir);

// One record: Shift_JIS lines "key=value" with CR LF, characters code page 932 cannot hold
// escaped (so every path reads back exactly), closed by a checksum of the record.
std::string FormatJournal(const RunJournal& journal);
// nullopt when the bytes are not one whole record.
std::optional<RunJournal> ParseJournal(std::string_view bytes);

// A record of only what differs between `base` (the state the file's last record leaves) and
// `journal`, in the same line format under its own first line; `base` becomes `journal`. After a
// message little changes, so the record stays small whatever the entry and settings hold.
std::string FormatJournalChange(RunJournal& base, const RunJournal& journal);
// `base` with the change record applied; nullopt when the bytes are not one whole change record.
std::optional<RunJournal> ParseJournalChange(const RunJournal& base, std::string_view bytes);

// The journal file holds records one after another, the newest last (appending is what keeps a
// record per message cheap; a rename per message costs a flush on ext4): a whole record, then
// change records, each applying to the state before it. The state after the newest record that
// reads whole and follows an unbroken chain; a record cut short by a kill or a full disk is
// passed over, and a change record after it counts only from the next whole record on.
std::optional<RunJournal> ParseNewestJournal(std::string_view bytes);

}  // namespace threadminder
