// record.dat: the format number on line 1, then one line per field of every entry.
#include <filesystem>
#include <span>
#include <system_error>

#include "core/app_info.h"
#include "core/atomic_file.h"
#include "history/history_store.h"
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

// CR LF, a lone CR and a lone LF each end a line; a final line end adds no empty line.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::span<const int> Layout(double format) {
  if (format == 1) return kFormat1;
  if (format == 2) return kFormat2;
  if (format == 3) return kFormat3;
  return {};
}

void FillMissing(HistoryEntry& entry, double format) {
  if (format != 2) return;  // format 1 leaves them empty
  entry.createtitleindex = u"0";
  entry.nooutblank = u"0";
  entry.devidekind = u"0";
  entry.devidedatekind = u"0";
  entry.devidefilesize = u"1000";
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

std::u16string OneLine(std::u16string_view field) {
  std::u16string text(field);
  for (auto& c : text) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return text;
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
  const std::vector<std::u16string> lines = SplitLines(DecodeSjis(bytes));
  const double format = lines.empty() ? 0 : ReadNumber(lines.front());
  const std::span<const int> layout = Layout(format);
  if (layout.empty()) {
    dialogs.ShowMessage(kAppName, DialogIcon::Information, MoveAside(path, clock));
    return;
  }

  std::size_t next = 1;
  while (next < lines.size()) {
    if (lines[next].empty()) {  // an entry never starts with an empty url1
      ++next;
      continue;
    }
    if (lines.size() - next < layout.size()) {  // the file ends inside this entry
      ReportFailedLoad(path, dialogs, clock);
      return;
    }
    HistoryEntry entry;
    FillMissing(entry, format);
    for (int field : layout) HistoryField(entry, field) = lines[next++];
    // Split kind always compared: otherwise an entry differing only in it would be lost for good
    // whenever the split box happens to be unchecked at start-up.
    if (FindHistoryEntry(entry, true) == -1) entries.push_back(std::move(entry));
  }
}

bool HistoryStore::SaveHistory(std::u16string_view path) const {
  std::error_code ec;
  if (entries.empty()) {
    fs::remove(ToPath(path), ec);
    return !ec;
  }
  std::u16string text = u"3\r\n";
  for (const auto& entry : entries) {
    for (int i = 0; i < kHistoryFieldCount; ++i) {
      text += OneLine(HistoryField(entry, i));
      text += u"\r\n";
    }
  }
  return WriteFileAtomically(path, EncodeSjis(text));
}

}  // namespace threadminder
