/*
 * Builds the text the history window shows from stored entries. FillHistoryList unpacks every
 * entry into one reused HistoryEntry and turns it into a column line with HistoryListLine. That
 * line uses FitWidth to cut or pad fields to a Shift_JIS byte width, so the tabs line up.
 * HistoryDetailText writes one CR LF-ended line per setting for the detail box. Flag fields are
 * strings read as numbers, and only a value of 1 means on.
 */
#include "history/history_list.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "text/cp932.h"
#include "text/number.h"

namespace threadminder {
namespace {

constexpr char16_t kCrLf[] = u"\r\n";

// Any value that does not read as 1 counts as off.
bool IsOne(std::u16string_view value) { return ReadNumber(value) == 1; }

// "0.00": two decimals, halves away from zero, '.' whatever the locale.
std::u16string TwoDecimals(double value) {
  // For example, 0.125 becomes 12.5, rounds to 13 and comes back as 0.13; -0.001 becomes -0.1 and
  // rounds to -0.
  double rounded = std::round(value * 100) / 100;
  // -0 compares equal to 0, so this assignment drops the sign before formatting.
  if (rounded == 0) rounded = 0;  // no "-0.00"
  // Fixed notation of the largest double needs a little over 300 digits plus sign, point and two
  // decimals, so the buffer holds any value.
  char buffer[400];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 2);
  if (result.ec != std::errc()) return u"";
  return std::u16string(buffer, result.ptr);
}

std::u16string SplitText(const HistoryEntry& e) {
  // When the split flag is off, the kind and its settings are not shown at all.
  if (!IsOne(e.devide)) return u"しない";
  const double kind = ReadNumber(e.devidekind);
  std::u16string split;
  // Kind 0 splits by count, 1 by date unit, 2 by file size; any other kind, or a date unit outside
  // 0 to 2, leaves split empty and shows "する()".
  if (kind == 0) {
    // The count is shown as stored, without being read as a number.
    split = e.devidecnt + u"件ごと";
  } else if (kind == 1) {
    const double unit = ReadNumber(e.devidedatekind);
    split = unit == 0 ? u"日別" : unit == 1 ? u"週別" : unit == 2 ? u"月別" : u"";
  } else if (kind == 2) {
    split = e.devidefilesize + u"KBごと";
  }
  return u"する(" + split + u")";
}

}  // namespace

std::u16string FitWidth(std::u16string_view text, int width, std::u16string_view pad) {
  // Byte counts only grow with the length, so the first character that does not fit ends it.
  std::size_t length = 0;
  // long long, so bytes plus one character's width cannot overflow when compared with an int
  // width.
  long long bytes = 0;
  while (length < text.size() && bytes + SjisWidth(text[length]) <= width) {
    bytes += SjisWidth(text[length]);
    ++length;
  }
  std::u16string result(text.substr(0, length));
  // If each character takes one byte, FitWidth(u"(123)", 7, u" ") gives "(123)" and two spaces;
  // text already at the width, or a width of zero or less, gets no padding.
  if (!pad.empty() && bytes < width) result.append(static_cast<std::size_t>(width - bytes), pad[0]);
  return result;
}

std::u16string HistoryListLine(const HistoryEntry& e) {
  // Characters 6 to 16 of "yyyy/mm/dd hh:nn:ss": "mm/dd hh:nn".
  std::u16string line = e.last_date.size() > 5 ? e.last_date.substr(5, 11) : u"";
  line += u' ';
  line += FitWidth(u"(" + e.last_msg_no + u")", 7, u" ");
  line += u'\t';
  line += FitWidth(e.bbs_name, 19, u" ");
  line += u'\t';
  if (e.comment.empty()) {
    line += e.topic_title;
  } else {
    // The title is padded only when a comment follows it, so a line without a comment ends in no
    // spaces.
    line += FitWidth(e.topic_title, 29, u" ");
    line += u'\t';
    line += e.comment;
  }
  return line;
}

HistoryList FillHistoryList(const HistoryStore& store, int index) {
  HistoryList list;
  list.lines.reserve(store.size());
  HistoryEntry entry;
  for (std::size_t i = 0; i < store.size(); ++i) {
    store.CopyEntry(i, entry);
    list.lines.push_back(HistoryListLine(entry));
  }
  // An empty store gives last as -1, so the clamp below leaves the selection at -1.
  const int last = static_cast<int>(store.size()) - 1;
  // A negative index selects the first entry.
  list.selected = index < 0 ? 0 : index;
  if (list.selected > last) list.selected = last;
  return list;
}

std::u16string HistoryDetailText(const HistoryEntry& e,
                                 std::optional<std::u16string_view> output_type_name) {
  std::u16string text;
  auto add = [&text](std::u16string_view line) {
    text += line;
    text += kCrLf;
  };
  add(u"タイトル : " + e.topic_title);
  add(u"前回取得MSG番号 : " + e.from + u"～" + e.last_msg_no);
  add(std::u16string(u"最大メッセージ数まで取得 : ") + (IsOne(e.maxmsg) ? u"する" : u"しない"));
  add(u"掲示板 : " + e.bbs_name);
  if (output_type_name) add(u"出力タイプ : " + std::u16string(*output_type_name));
  add(u"出力ファイル名 : " + e.outfile);
  add(std::u16string(u"タイトルをファイル名に : ") +
      (IsOne(e.topictofilename) ? u"する" : u"しない"));
  add(u"出力ファイルを分割 : " + SplitText(e));
  add(std::u16string(u"題名インデックス : ") +
      (IsOne(e.createtitleindex) ? u"作成する" : u"作成しない"));
  add(u"前回取得日 : " + e.last_date);
  // A hand-edited total that is not a number has no average to show.
  if (IsNumeric(e.total_count) && IsNumeric(e.total_seconds) && ReadNumber(e.total_count) > 0) {
    // For example, total_seconds "10" and total_count "4" show "2.50".
    add(u"平均取得時間 : " + TwoDecimals(ReadNumber(e.total_seconds) / ReadNumber(e.total_count)) +
        u"秒(/1件)");
  }
  add(u"コメント : " + e.comment);
  return text;
}

}  // namespace threadminder
