/*
 * Builds the status line for the message being fetched, adding a time-left estimate once enough
 * messages are done. ProgressLineNumber reads the number back only from that plain form, not from
 * retry or busy lines.
 */
#include "harvest/progress_line.h"

#include <cmath>
#include <cstdint>

#include "text/number.h"

namespace threadminder {
namespace {

std::u16string Decimal(long long value) { return FormatNumber(static_cast<double>(value)); }

std::u16string Duration(long long seconds) {
  if (seconds < 60) return Decimal(seconds) + u"秒";
  return Decimal(seconds / 60) + u"分" + Decimal(seconds % 60) + u"秒";
}

}  // namespace

std::u16string OneDecimal(double value) {
  // Rounds to tenths before printing and adds the sign separately: 2.46 gives "2.5", and -0.25
  // rounds away from zero to -3 tenths, giving "-0.3".
  long long tenths = std::llround(value * 10);
  std::u16string sign = tenths < 0 ? u"-" : u"";
  long long magnitude = tenths < 0 ? -tenths : tenths;
  return sign + Decimal(magnitude / 10) + u"." + Decimal(magnitude % 10);
}

std::u16string ProgressLine(long long msg_no, long long from_no, double to_no,
                            long long elapsed_seconds) {
  std::u16string line = u"msg( " + Decimal(msg_no) + u" ) 取得中";
  long long done = msg_no - from_no;
  // Example: msg 13 from 10 after 30 seconds averages 10 s each; with to_no 20, 8 messages remain,
  // 80 s, shown as 1分20秒.
  if (done <= 2) return line;
  double average = static_cast<double>(elapsed_seconds) / static_cast<double>(done);
  auto remain = RoundToWhole<std::int64_t>((to_no - static_cast<double>(msg_no) + 1) * average);
  line += u"  終了まで約" + Duration(remain) + u" (" + OneDecimal(average) + u"秒/1件)";
  return line;
}

std::optional<long long> ProgressLineNumber(std::u16string_view status) {
  constexpr std::u16string_view kHead = u"msg( ";
  constexpr std::u16string_view kFetching = u" ) 取得中";
  if (!status.starts_with(kHead)) return std::nullopt;
  std::size_t at = kHead.size();
  long long number = 0;
  const std::size_t digits = at;
  for (; at < status.size() && status[at] >= u'0' && status[at] <= u'9'; ++at) {
    number = number * 10 + (status[at] - u'0');
  }
  // The digits must be followed directly by " ) 取得中", and a head with no digits is rejected.
  if (at == digits || status.substr(at, kFetching.size()) != kFetching) return std::nullopt;
  const std::u16string_view rest = status.substr(at + kFetching.size());
  if (rest.find(u" - ") != std::u16string_view::npos ||
      rest.find(u"サーバビジー") != std::u16string_view::npos) {
    return std::nullopt;
  }
  return number;
}

}  // namespace threadminder
