#include "history/history_store.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "history/exchange_order.h"
#include "text/date_time.h"

namespace threadminder {
namespace {

using FieldPointer = std::u16string HistoryEntry::*;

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
  value.year -= 10;
  if (!IsValidDate(value)) value.day = 28;
  return value;
}

void PrefetchEntry(const HistoryEntry& entry) {
  const char* bytes = reinterpret_cast<const char*>(&entry);
  for (std::size_t offset = 0; offset < sizeof entry; offset += 64) {
    __builtin_prefetch(bytes + offset, 1);
  }
}

}  // namespace

std::u16string& HistoryField(HistoryEntry& entry, int index) { return entry.*kFields[index]; }

const std::u16string& HistoryField(const HistoryEntry& entry, int index) {
  return entry.*kFields[index];
}

int HistoryStore::FindHistoryEntry(const HistoryEntry& probe, bool devide_checked) const {
  // A long list is far larger than the caches: ask for the entries a few steps ahead.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i + 2 * kAhead < entries.size()) __builtin_prefetch(&entries[i + 2 * kAhead]);
    if (i + kAhead < entries.size()) __builtin_prefetch(entries[i + kAhead].url1.data());
    const HistoryEntry& e = entries[i];
    if (e.url1 == probe.url1 && e.url2 == probe.url2 && e.out_file == probe.out_file &&
        e.outfile == probe.outfile && (e.devidekind == probe.devidekind || !devide_checked)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::vector<std::size_t> HistoryStore::SortedOrder(const Clock& clock) const {
  if (entries.empty()) return {};
  const DateTime undated = TenYearsBefore(clock.Now());
  std::vector<DateTime> keys;
  keys.reserve(entries.size());
  for (const auto& entry : entries)
    keys.push_back(ParseDateTime(entry.last_date).value_or(undated));
  return ExchangeSortOrder(keys);
}

void HistoryStore::SortHistory(const Clock& clock) {
  std::vector<std::size_t> order = SortedOrder(clock);
  // Each cycle of the permutation is walked once, so every entry moves once.
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    HistoryEntry held = std::move(entries[start]);
    std::size_t at = start;
    while (order[at] != start) {
      const std::size_t from = order[at];
      PrefetchEntry(entries[order[from]]);  // the entry after next: its move is not waited for
      entries[at] = std::move(entries[from]);
      order[at] = at;
      at = from;
    }
    entries[at] = std::move(held);
    order[at] = at;
  }
}

}  // namespace threadminder
