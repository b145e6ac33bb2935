// record.dat: the format number on line 1, then one line per field of every entry.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "core/app_info.h"
#include "core/atomic_file.h"
#include "core/save_report.h"
#include "history/history_store.h"
#include "history/topic_index.h"
#include "text/cp932.h"
#include "text/date_time.h"
#include "text/number.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

// Field indexes present in the file, per format, in file order.
constexpr int kFormat1[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 18, 19, 20, 21, 22, 23};
constexpr int kFormat2[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24};
constexpr int kFormat3[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

constexpr std::u16string_view kLoadFailed =
    u"履歴データの取得に失敗しました\r\n残念ながら履歴データはアプリケーション終了時に失われます";
constexpr std::u16string_view kMovedAside = u"読み込めなかった履歴ファイルを次の名前で保存しました";
constexpr std::u16string_view kNotMoved =
    u"読み込めなかった履歴ファイルを別名で保存できませんでした";

// The lines of a file's bytes: CR LF, a lone CR and a lone LF each end a line; a final line end
// adds no empty line. Shift_JIS never uses CR or LF inside a character, so lines can be cut
// before they are decoded.
class ByteLines {
 public:
  explicit ByteLines(std::string_view bytes) : bytes_(bytes) {}
  bool Next(std::string_view& line) {
    const std::size_t n = bytes_.size();
    if (at_ >= n) return false;
    std::size_t end = at_;
    while (end < n && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
    line = bytes_.substr(at_, end - at_);
    at_ = end + 1;
    if (end + 1 < n && bytes_[end] == '\r' && bytes_[end + 1] == '\n') ++at_;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

std::span<const int> Layout(double format) {
  if (format == 1) return kFormat1;
  if (format == 2) return kFormat2;
  if (format == 3) return kFormat3;
  return {};
}

// What a field that the format does not hold starts as: format 1 leaves them empty.
std::u16string_view MissingField(int field, double format) {
  if (format != 2) return {};
  switch (field) {
    case kHistoryCreatetitleindex:
    case kHistoryNooutblank:
    case kHistoryDevideKind:
    case kHistoryDevidedatekind:
      return u"0";
    case kHistoryDevidefilesize:
      return u"1000";
    default:
      return {};
  }
}

// Renames the unreadable file so that no later save replaces it. The text that tells the user
// where it went (or why it could not be moved).
std::u16string MoveAside(std::u16string_view path, const Clock& clock) {
  const std::u16string base =
      std::u16string(path) + u".bad-" + FormatDateTime(clock.Now(), u"yyyymmdd-hhnnss");
  std::u16string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(ToPath(target), ec) && n < 1000; ++n) {
    target = base + u"-" + FormatNumber(n);
  }
  fs::rename(ToPath(path), ToPath(target), ec);
  if (ec) {
    return std::u16string(kNotMoved) + u"\r\n" + std::u16string(path) + u"\r\n" +
           FromUtf8(ec.message());
  }
  return std::u16string(kMovedAside) + u"\r\n" + target;
}

void ReportFailedLoad(std::u16string_view path, Dialogs& dialogs, const Clock& clock) {
  dialogs.ShowMessage(kAppName, DialogIcon::Error,
                      std::u16string(kLoadFailed) + u"\r\n" + MoveAside(path, clock));
}

// A field as one line: a line break inside it would shift every later line of the file.
void AppendLine(std::u16string_view field, std::string& bytes) {
  if (field.find_first_of(u"\r\n") == std::u16string_view::npos) {
    AppendSjis(field, bytes);
  } else {
    std::u16string text(field);
    std::replace_if(
        text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    AppendSjis(text, bytes);
  }
  bytes += "\r\n";
}

}  // namespace

void HistoryStore::LoadHistory(std::u16string_view path, Dialogs& dialogs, const Clock& clock) {
  std::error_code ec;
  if (!fs::exists(ToPath(path), ec)) return;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    ReportFailedLoad(path, dialogs, clock);
    return;
  }
  if (bytes.empty()) return;
  ByteLines lines(bytes);
  std::string_view line;
  lines.Next(line);
  const double format = ReadNumber(DecodeSjis(line));
  const std::span<const int> layout = Layout(format);
  if (layout.empty()) {
    dialogs.ShowMessage(kAppName, DialogIcon::Information, MoveAside(path, clock));
    return;
  }

  // Split kind always compared: otherwise an entry differing only in it would be lost for good
  // whenever the split box happens to be unchecked at start-up.
  TopicIndex earlier(entries_);
  std::u16string text;
  PackedHistoryEntry::Ends ends{};
  while (lines.Next(line)) {
    if (line.empty()) continue;  // an entry never starts with an empty url1
    text.clear();
    std::size_t next = 0;  // the next field the file holds, as an index into layout
    for (int field = 0; field < kHistoryFieldCount; ++field) {
      if (next < layout.size() && layout[next] == field) {
        if (next > 0 && !lines.Next(line)) {  // the file ends inside this entry
          ReportFailedLoad(path, dialogs, clock);
          return;
        }
        AppendDecodedSjis(line, text);
        ++next;
      } else {
        text += MissingField(field, format);
      }
      ends[static_cast<std::size_t>(field)] = static_cast<std::uint32_t>(text.size());
    }
    entries_.emplace_back(text, ends);
    if (!earlier.AddLast()) entries_.pop_back();
  }
}

bool HistoryStore::SaveHistory(std::u16string_view path, std::u16string* error) const {
  std::error_code ec;
  if (entries_.empty()) {
    fs::remove(ToPath(path), ec);
    if (ec && error != nullptr) *error = FromUtf8(ec.message());
    return !ec;
  }
  std::size_t length = 3;
  for (const auto& entry : entries_) {
    length += entry.TextSize() + 2 * kHistoryFieldCount;
  }
  std::string bytes;
  bytes.reserve(length);
  bytes += "3\r\n";
  for (const auto& entry : entries_) {
    for (int i = 0; i < kHistoryFieldCount; ++i) AppendLine(entry.Field(i), bytes);
  }
  return WriteFileAtomically(path, bytes, error);
}

bool SaveHistoryReported(const HistoryStore& history, std::u16string_view path, Dialogs& dialogs) {
  std::u16string error;
  if (history.SaveHistory(path, &error)) return true;
  ReportSaveFailure(dialogs, kHistoryNotSaved, path, error);
  return false;
}

}  // namespace threadminder
