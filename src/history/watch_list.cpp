/*
 * Keeps the set of followed topics as tab-joined key strings, reads and writes them as Shift_JIS
 * lines in one file, and reads and writes the refresh interval in a separate settings file. Both
 * Key overloads build the key through MakeKey, so an entry and a stored history row match when
 * their url1, url2 and outfile fields agree.
 */
#include "history/watch_list.h"

#include <filesystem>
#include <system_error>

#include "core/atomic_file.h"
#include "core/profile_writer.h"
#include "core/section_file.h"
#include "text/cp932.h"
#include "text/number.h"
#include "text/path_text.h"

namespace threadminder {

namespace {

std::u16string MakeKey(std::u16string_view url1, std::u16string_view url2,
                       std::u16string_view outfile) {
  std::u16string key;
  // Plus two for the tab separators; for example "a", "b" and "c.dat" give "a\tb\tc.dat".
  key.reserve(url1.size() + url2.size() + outfile.size() + 2);
  key.append(url1).append(1, u'\t').append(url2).append(1, u'\t').append(outfile);
  // A line break inside a field would split the key over two lines of the file.
  for (char16_t& c : key)
    if (c == u'\r' || c == u'\n') c = u' ';
  return key;
}

}  // namespace

std::u16string WatchList::Key(const HistoryEntry& entry) {
  return MakeKey(entry.url1, entry.url2, entry.outfile);
}

std::u16string WatchList::Key(const HistoryStore& store, std::size_t index) {
  return MakeKey(store.Field(index, kHistoryUrl1), store.Field(index, kHistoryUrl2),
                 store.Field(index, kHistoryOutfile));
}

void WatchList::Load(std::u16string_view path) {
  // Cleared first, so a missing or unreadable file leaves an empty list.
  keys_.clear();
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return;
  const std::u16string text = DecodeSjis(bytes);
  std::size_t start = 0;
  // The <= lets a last line without a line break be read; after a trailing CR LF, start moves past
  // the end and the loop stops.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    if (end > start) keys_.insert(text.substr(start, end - start));
    // CR LF, a lone CR and a lone LF all end a line.
    start = end + (text.compare(end, 2, u"\r\n") == 0 ? 2 : 1);
  }
}

bool WatchList::Save(std::u16string_view path, std::u16string* error) const {
  if (keys_.empty()) {
    std::error_code ec;
    // Removing a file that does not exist sets no error, so an empty list with no file succeeds.
    std::filesystem::remove(ToPath(path), ec);
    if (ec && error != nullptr) *error = FromUtf8(ec.message());
    return !ec;
  }
  std::u16string text;
  for (const std::u16string& key : keys_) text += key + u"\r\n";
  return WriteFileAtomically(path, EncodeSjis(text), error);
}

int WatchList::LoadInterval(std::u16string_view ini_path) {
  const double minutes =
      ReadNumber(ReadKey(ini_path, u"watch", u"interval", FormatNumber(kDefaultInterval)));
  // The negated test also sends a NaN to the minimum; for example 5 gives 10 and 20000 gives
  // 10080.
  if (!(minutes >= kMinimumInterval)) return kMinimumInterval;
  return minutes > 10080 ? 10080 : RoundToWhole<int>(minutes);  // at most a week
}

bool WatchList::SaveInterval(std::u16string_view ini_path, int minutes) {
  if (minutes < kMinimumInterval) minutes = kMinimumInterval;
  return WriteProfileStrings(ini_path, u"watch", {{u"interval", FormatNumber(minutes)}});
}

bool WatchList::Toggle(const HistoryEntry& entry) {
  const bool followed = !IsFollowed(entry);
  Set(entry, followed);
  return followed;
}

void WatchList::Set(const HistoryEntry& entry, bool followed) {
  std::u16string key = Key(entry);
  if (followed)
    keys_.insert(std::move(key));
  else
    keys_.erase(key);
}

}  // namespace threadminder
