#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/dialogs.h"
#include "history/packed_history_entry.h"

namespace threadminder {

// One topic and output: the settings last used, where the last run stopped, totals, a comment.
struct HistoryEntry {
  std::u16string url1, url2, from, to, maxmsg, bbs_file, out_file, outfile, topictofilename,
      createtitleindex, nooutblank, devide, devidekind, devidecnt, file_seq, file_count,
      devidedatekind, devidefilesize, bbs_name, topic_title, last_msg_no, last_date, total_count,
      total_seconds, comment;
};

// The 25 fields in record.dat order (format 3): 0 url1 .. 24 comment.
inline constexpr int kHistoryFieldCount = 25;
std::u16string& HistoryField(HistoryEntry& entry, int index);
const std::u16string& HistoryField(const HistoryEntry& entry, int index);

// Field indexes in record.dat order, for HistoryField and HistoryStore::Field.
enum HistoryFieldIndex : int {
  kHistoryUrl1,
  kHistoryUrl2,
  kHistoryFrom,
  kHistoryTo,
  kHistoryMaxmsg,
  kHistoryBbsFile,
  kHistoryOutFile,
  kHistoryOutfile,
  kHistoryTopictofilename,
  kHistoryCreatetitleindex,
  kHistoryNooutblank,
  kHistoryDevide,
  kHistoryDevideKind,
  kHistoryDevidecnt,
  kHistoryFileSeq,
  kHistoryFileCount,
  kHistoryDevidedatekind,
  kHistoryDevidefilesize,
  kHistoryBbsName,
  kHistoryTopicTitle,
  kHistoryLastMsgNo,
  kHistoryLastDate,
  kHistoryTotalCount,
  kHistoryTotalSeconds,
  kHistoryComment,
};

// The download history kept in record.dat, in file order. Entries are stored packed; they are
// read as copies (Entry, CopyEntry) or field by field (Field), and changed through the setters.
class HistoryStore {
 public:
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // const, so that a change made to the copy by mistake does not compile.
  const HistoryEntry Entry(std::size_t index) const;
  void CopyEntry(std::size_t index, HistoryEntry& into) const;  // keeps into's buffers
  std::u16string_view Field(std::size_t index, int field) const {
    return entries_[index].Field(field);
  }
  void SetEntry(std::size_t index, const HistoryEntry& entry);
  void SetField(std::size_t index, int field, std::u16string_view text);
  void Append(const HistoryEntry& entry);
  void Erase(std::size_t index);
  void Clear() { entries_.clear(); }

  // Appends the entries of `path`, dropping later duplicates (split kind always compared).
  // A file that fails to load or has an unknown format is moved aside before any later save
  // could overwrite it, and the user is told.
  void LoadHistory(std::u16string_view path, Dialogs& dialogs, const Clock& clock);
  // Writes every entry (format 3, atomic replace) or deletes the file when the store is empty.
  // False when that failed, with the system's reason in `error`; nothing is shown.
  bool SaveHistory(std::u16string_view path, std::u16string* error = nullptr) const;
  // Index of the first entry for the same topic and output, or -1.
  int FindHistoryEntry(const HistoryEntry& probe, bool devide_checked) const;
  // Newest first by last_date.
  void SortHistory(const Clock& clock);
  // The order SortHistory gives, as indexes into the store; nothing moves.
  std::vector<std::size_t> SortedOrder(const Clock& clock) const;

 private:
  std::vector<PackedHistoryEntry> entries_;
};

// SaveHistory that tells the user, with the path and the system's reason, when it failed.
bool SaveHistoryReported(const HistoryStore& history, std::u16string_view path, Dialogs& dialogs);

}  // namespace threadminder
