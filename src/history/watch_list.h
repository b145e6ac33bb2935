#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "history/history_store.h"

namespace threadminder {

// The topics followed for new messages, kept in watch.dat beside record.dat (record.dat keeps
// its format). One key per line: url1, url2 and the output file, separated by tabs.
class WatchList {
 public:
  // The window's refresh interval in minutes, kept in watch.ini beside watch.dat; never below
  // kMinimumInterval.
  static constexpr int kMinimumInterval = 10;
  static constexpr int kDefaultInterval = 60;
  static int LoadInterval(std::u16string_view ini_path);
  static bool SaveInterval(std::u16string_view ini_path, int minutes);

  static std::u16string Key(const HistoryEntry& entry);
  static std::u16string Key(const HistoryStore& store, std::size_t index);

  // A missing file is an empty list. Every non-empty line is kept as it stands, so a line this
  // version cannot match is written back unchanged rather than lost.
  void Load(std::u16string_view path);
  // Atomic replace; the file is removed when nothing is followed. False (with `error` set) when
  // it could not be written.
  bool Save(std::u16string_view path, std::u16string* error = nullptr) const;

  bool IsFollowed(const HistoryEntry& entry) const { return keys_.contains(Key(entry)); }
  bool IsFollowed(const HistoryStore& store, std::size_t index) const {
    return keys_.contains(Key(store, index));
  }
  // Follows or stops following; the new state.
  bool Toggle(const HistoryEntry& entry);
  void Set(const HistoryEntry& entry, bool followed);
  bool Empty() const { return keys_.empty(); }

 private:
  std::set<std::u16string> keys_;
};

}  // namespace threadminder
