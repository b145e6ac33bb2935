/*
 * Maps field indexes onto HistoryEntry members and carries out the store's access, lookup and
 * sorting over packed entries. Reads unpack a copy and writes repack a whole entry, so a
 * single-field change costs a full unpack and repack. FindHistoryEntry compares stored topic
 * hashes before any strings. SortedOrder builds one date key per entry for ExchangeSortOrder, and
 * SortHistory moves the entries into that order.
 */
#include "history/history_store.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "history/exchange_order.h"
#include "text/date_time.h"

namespace threadminder {
namespace {

using FieldPointer = std::u16string HistoryEntry::*;

// The order must match HistoryFieldIndex; HistoryField does no range check, so an index must lie
// in 0 to 24.
constexpr FieldPointer kFields[kHistoryFieldCount] = {
    &HistoryEntry::url1,
    &HistoryEntry::url2,
    &HistoryEntry::from,
    &HistoryEntry::to,
    &HistoryEntry::maxmsg,
    &HistoryEntry::bbs_file,
    &HistoryEntry::out_file,
    &HistoryEntry::outfile,
    &HistoryEntry::topictofilename,
    &HistoryEntry::createtitleindex,
    &HistoryEntry::nooutblank,
    &HistoryEntry::devide,
    &HistoryEntry::devidekind,
    &HistoryEntry::devidecnt,
    &HistoryEntry::file_seq,
    &HistoryEntry::file_count,
    &HistoryEntry::devidedatekind,
    &HistoryEntry::devidefilesize,
    &HistoryEntry::bbs_name,
    &HistoryEntry::topic_title,
    &HistoryEntry::last_msg_no,
    &HistoryEntry::last_date,
    &HistoryEntry::total_count,
    &HistoryEntry::total_seconds,
    &HistoryEntry::comment,
};

// Ten calendar years back; 29 February becomes the 28th.
DateTime TenYearsBefore(DateTime value) {
  // Only 29 February can stop being a valid date when the year changes; 2024-02-29 becomes
  // 2014-02-29, which is invalid, so the day is set to 28.
  value.year -= 10;
  if (!IsValidDate(value)) value.day = 28;
  return value;
}

}  // namespace

std::u16string& HistoryField(HistoryEntry& entry, int index) { return entry.*kFields[index]; }

const std::u16string& HistoryField(const HistoryEntry& entry, int index) {
  return entry.*kFields[index];
}

// at() checks the index and throws, unlike CopyEntry and the other index-taking members.
const HistoryEntry HistoryStore::Entry(std::size_t index) const {
  HistoryEntry entry;
  entries_.at(index).Unpack(entry);
  return entry;
}

// Reuses the strings' buffers in into, so a loop over many entries allocates little.
void HistoryStore::CopyEntry(std::size_t index, HistoryEntry& into) const {
  entries_[index].Unpack(into);
}

void HistoryStore::SetEntry(std::size_t index, const HistoryEntry& entry) {
  entries_[index] = PackedHistoryEntry(entry);
}

// Repacking rebuilds the block and the topic hash, so changing url1, url2, out_file or outfile
// keeps FindHistoryEntry correct.
void HistoryStore::SetField(std::size_t index, int field, std::u16string_view text) {
  HistoryEntry entry = Entry(index);
  HistoryField(entry, field).assign(text);
  SetEntry(index, entry);
}

void HistoryStore::Append(const HistoryEntry& entry) { entries_.emplace_back(entry); }

void HistoryStore::Erase(std::size_t index) {
  // index must be below size().
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

int HistoryStore::FindHistoryEntry(const HistoryEntry& probe, bool devide_checked) const {
  // The hashes lie side by side, so the scan reads little memory and in order.
  const std::uint64_t hash =
      HistoryTopicHash(probe.url1, probe.url2, probe.out_file, probe.outfile);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const PackedHistoryEntry& e = entries_[i];
    // Equal fields always give equal hashes, so a hash mismatch rejects an entry without reading
    // its text; the string comparisons after it rule out collisions. With devide_checked false the
    // split kind is ignored.
    if (e.topic_hash() == hash && e.Field(kHistoryUrl1) == probe.url1 &&
        e.Field(kHistoryUrl2) == probe.url2 && e.Field(kHistoryOutFile) == probe.out_file &&
        e.Field(kHistoryOutfile) == probe.outfile &&
        (!devide_checked || e.Field(kHistoryDevideKind) == probe.devidekind)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::vector<std::size_t> HistoryStore::SortedOrder(const Clock& clock) const {
  if (entries_.empty()) return {};
  // An entry whose last_date does not parse is keyed ten years before now, so it sorts after every
  // entry dated within the last ten years.
  const DateTime undated = TenYearsBefore(clock.Now());
  std::vector<DateTime> keys;
  keys.reserve(entries_.size());
  // Ends are hinted 16 entries ahead and the date text 8 ahead, because locating a field's text
  // reads its ends first.
  constexpr std::size_t kAhead = 8;
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n) entries_[i + 2 * kAhead].PrefetchEnds();
    if (i + kAhead < n) entries_[i + kAhead].PrefetchField(kHistoryLastDate);
    keys.push_back(ParseDateTime(entries_[i].Field(kHistoryLastDate)).value_or(undated));
  }
  // The header of ExchangeSortOrder says equal dates keep the relative order its swapping sort
  // leaves them in.
  return ExchangeSortOrder(keys);
}

void HistoryStore::SortHistory(const Clock& clock) {
  const std::vector<std::size_t> order = SortedOrder(clock);
  std::vector<PackedHistoryEntry> sorted;
  sorted.reserve(order.size());
  // Each moved-from entry is left behind in the old vector, which the assignment below discards.
  for (std::size_t from : order) sorted.push_back(std::move(entries_[from]));
  entries_ = std::move(sorted);
}

}  // namespace threadminder
