/*
 * Parses the date and time forms that boards and this program write, validates and formats them,
 * and converts between calendar dates and day or second counts from 1970-01-01. ParseDateTime
 * walks a Reader cursor through ReadDate, then either the ISO branch (ReadTime, ReadZone,
 * conversion to local time) or an optional weekday and a space-separated time, and calls
 * IsValidDate last. DaysFromCivil and CivilFromDays carry the day arithmetic that Weekday,
 * WeekOfYear and the serial-second functions share.
 */
#include "text/date_time.h"

#include <algorithm>
#include <ctime>
#include <iterator>

namespace threadminder {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1..12 here; IsValidDate checks it before calling.
  return (month == 2 && IsLeap(year)) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March so that the leap day ends the year; 1970-01-01 traces to y 1969,
  // era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
  y -= m <= 2;
  // Floor division, so a negative year falls in the era before it.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March: 1 March is 0 and 1 January is 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March (0) to February (11); January and February belong to the next
  // civil year, hence the m <= 2 added to the year.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
  *month = static_cast<int>(m);
  *day = static_cast<int>(d);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Rounds toward minus infinity: -1 / 86400 gives -1, not 0, so FromSerialSeconds(-1) is
  // 1969-12-31 23:59:59.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// A small cursor over the text being read.
class Reader {
 public:
  explicit Reader(std::u16string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  std::size_t Position() const { return pos_; }
  // Returns '\0' past the end, so every character test simply fails there.
  char16_t Peek() const { return AtEnd() ? u'\0' : text_[pos_]; }
  bool Take(char16_t c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  void SkipSpaces() {
    while (Peek() == u' ') ++pos_;
  }
  // Reads min_digits..max_digits decimal digits.
  bool Number(int min_digits, int max_digits, int* value) {
    int count = 0;
    int result = 0;
    // Stops after max_digits, so "12345" read with at most 4 leaves the 5 for the caller; the
    // digits read stay consumed even when too few are found.
    while (count < max_digits && Peek() >= u'0' && Peek() <= u'9') {
      result = result * 10 + (Peek() - u'0');
      ++pos_;
      ++count;
    }
    if (count < min_digits) return false;
    *value = result;
    return true;
  }

 private:
  std::u16string_view text_;
  std::size_t pos_ = 0;
};

bool IsWeekdayKanji(char16_t c) {
  return std::u16string_view(u"日月火水木金土").find(c) != std::u16string_view::npos;
}

// "2001/02/03", "2001-2-3", "01/02/03" (two-digit years 00-29 are 20xx, 30-99 19xx) and
// "2010年2月23日".
bool ReadDate(Reader& in, DateTime& value) {
  const std::size_t start = in.Position();
  if (!in.Number(2, 4, &value.year)) return false;
  const std::size_t digits = in.Position() - start;
  // Only two- or four-digit years are taken; "123/4/5" is refused.
  if (digits == 3) return false;
  if (digits == 4 && in.Take(u'年')) {
    return in.Number(1, 2, &value.month) && in.Take(u'月') && in.Number(1, 2, &value.day) &&
           in.Take(u'日');
  }
  const char16_t separator = in.Peek();
  if (separator != u'/' && separator != u'-') return false;
  // For example "29/1/2" is 2029 and "30/1/2" is 1930.
  if (digits == 2) value.year += value.year < 30 ? 2000 : 1900;
  // The same separator must come again between month and day, so "2001/02-03" fails.
  in.Take(separator);
  return in.Number(1, 2, &value.month) && in.Take(separator) && in.Number(1, 2, &value.day);
}

// "(土)", "（土）" or "(Sat)" after the date; which day it names is not checked.
bool ReadWeekday(Reader& in) {
  // The caller has seen "(" or "（"; the closing bracket must be of the same width.
  const char16_t close = in.Peek() == u'(' ? u')' : u'）';
  in.Take(in.Peek());
  if (IsWeekdayKanji(in.Peek())) {
    in.Take(in.Peek());
  } else {
    std::u16string name;
    for (int i = 0; i < 3 && !in.AtEnd(); ++i) {
      char16_t c = in.Peek();
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      name += c;
      in.Take(in.Peek());
    }
    static constexpr std::u16string_view kNames[] = {u"sun", u"mon", u"tue", u"wed",
                                                     u"thu", u"fri", u"sat"};
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) return false;
  }
  return in.Take(close);
}

// "12:34", "12:34:56", "12:34:56.78" (the fraction is dropped) and "0時52分59秒".
bool ReadTime(Reader& in, DateTime& value) {
  if (!in.Number(1, 2, &value.hour)) return false;
  if (in.Take(u'時')) {
    if (!in.Number(1, 2, &value.minute) || !in.Take(u'分')) return false;
    if (in.Peek() >= u'0' && in.Peek() <= u'9')
      return in.Number(1, 2, &value.second) && in.Take(u'秒');
    return true;
  }
  if (!in.Take(u':') || !in.Number(1, 2, &value.minute)) return false;
  if (in.Take(u':')) {
    if (!in.Number(1, 2, &value.second)) return false;
    if (in.Take(u'.')) {
      int fraction = 0;
      // At least one digit must follow the dot, so "12:34:56." is refused.
      if (!in.Number(1, 9, &fraction)) return false;
    }
  }
  return true;
}

// "Z" or "+09:00" / "-0500": the zone's offset from UTC in seconds; nullopt when none is given.
std::optional<int> ReadZone(Reader& in) {
  if (in.Take(u'Z')) return 0;
  const char16_t sign = in.Peek();
  if (sign != u'+' && sign != u'-') return std::nullopt;
  in.Take(sign);
  int hours = 0;
  int minutes = 0;
  if (!in.Number(2, 2, &hours)) return std::nullopt;
  // The colon and the minutes are optional: "+09:00" gives 32400, "-0500" gives -18000 and "+09"
  // gives 32400.
  in.Take(u':');
  in.Number(2, 2, &minutes);
  const int offset = (hours * 60 + minutes) * 60;
  return sign == u'-' ? -offset : offset;
}

// A time given in a zone, as the local date and time of this machine.
DateTime ToLocalTime(const DateTime& value, int offset_seconds) {
  // Subtracting the offset turns the zone's wall time into seconds since the epoch:
  // 2001-02-03T12:00+09:00 becomes 03:00 UTC, which localtime_r then shows in this machine's zone.
  const std::time_t utc = static_cast<std::time_t>(ToSerialSeconds(value) - offset_seconds);
  std::tm local{};
  // If the conversion fails, the time stays in its own zone.
  if (localtime_r(&utc, &local) == nullptr) return value;
  // A leap second of 60 is folded to 59 so the result still passes IsValidDate.
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
}

void AppendPadded(std::u16string& out, int value, int digits) {
  std::u16string number;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    number.insert(number.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  while (static_cast<int>(number.size()) < digits) number.insert(number.begin(), u'0');
  // The sign is added after padding, so -5 with two digits gives "-05".
  if (value < 0) number.insert(number.begin(), u'-');
  out += number;
}

}  // namespace

bool IsValidDate(const DateTime& value) {
  // The month is checked before DaysInMonth is reached, since && stops at the first false test.
  return value.year >= 1 && value.year <= 9999 && value.month >= 1 && value.month <= 12 &&
         value.day >= 1 && value.day <= DaysInMonth(value.year, value.month) && value.hour >= 0 &&
         value.hour <= 23 && value.minute >= 0 && value.minute <= 59 && value.second >= 0 &&
         value.second <= 59;
}

std::optional<DateTime> ParseDateTime(std::u16string_view text) {
  Reader in(text);
  DateTime value;
  in.SkipSpaces();
  if (!ReadDate(in, value)) return std::nullopt;
  // A T straight after the day selects ISO 8601; only trailing spaces may follow the optional
  // zone.
  if (in.Take(u'T')) {
    // ISO 8601: the time follows at once, then an optional zone.
    if (!ReadTime(in, value)) return std::nullopt;
    std::optional<int> offset = ReadZone(in);
    in.SkipSpaces();
    if (!in.AtEnd() || !IsValidDate(value)) return std::nullopt;
    if (offset) return ToLocalTime(value, *offset);
    return value;
  }
  if (in.Peek() == u' ') in.SkipSpaces();
  // After a weekday the time may follow without a space; without a weekday the day must be
  // followed by a space or 日, so "2010年2月23日0時52分" is read.
  if (in.Peek() == u'(' || in.Peek() == u'（') {
    if (!ReadWeekday(in)) return std::nullopt;
  } else if (!in.AtEnd() && text[in.Position() - 1] != u' ' && text[in.Position() - 1] != u'日') {
    // Digits run on from the day would be read as part of the time ("2001/1/112:00").
    return std::nullopt;
  }
  in.SkipSpaces();
  // Text after the time is ignored once a space sets it off: "2001/02/03 12:34 ID:abc" is read as
  // 12:34.
  if (!in.AtEnd()) {
    if (!ReadTime(in, value)) return std::nullopt;
    // Boards write more after the time ("ID:abc"); it must be set off by a space.
    if (!in.AtEnd() && !in.Take(u' ')) return std::nullopt;
  }
  // Refuses dates and times that do not exist, such as 2001/02/30 or 25:00.
  if (!IsValidDate(value)) return std::nullopt;
  return value;
}

int Weekday(const DateTime& value) {
  // The second modulo keeps days before 1970 in range: -5 gives (-1 + 7) % 7 = 6, Saturday
  // 1969-12-27.
  const std::int64_t days = DaysFromCivil(value.year, static_cast<unsigned>(value.month),
                                          static_cast<unsigned>(value.day));
  // 1970-01-01 was a Thursday.
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

int WeekOfYear(const DateTime& value) {
  const DateTime first{value.year, 1, 1, 0, 0, 0};
  const std::int64_t day_of_year = DaysFromCivil(value.year, static_cast<unsigned>(value.month),
                                                 static_cast<unsigned>(value.day)) -
                                   DaysFromCivil(value.year, 1, 1);
  // If 1 January is a Saturday (6), 2 January has day_of_year 1 and (1 + 6) / 7 + 1 = week 2; day
  // 365 of a leap year starting on Saturday gives 54.
  return static_cast<int>((day_of_year + Weekday(first)) / 7 + 1);
}

std::int64_t ToSerialSeconds(const DateTime& value) {
  const std::int64_t days = DaysFromCivil(value.year, static_cast<unsigned>(value.month),
                                          static_cast<unsigned>(value.day));
  // No time zone or leap second enters: 1970-01-02 00:00:01 is 86401.
  return days * kSecondsPerDay + static_cast<std::int64_t>(value.hour) * 3600 +
         static_cast<std::int64_t>(value.minute) * 60 + value.second;
}

DateTime FromSerialSeconds(std::int64_t seconds) {
  const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
  const std::int64_t rest = seconds - days * kSecondsPerDay;
  DateTime value;
  CivilFromDays(days, &value.year, &value.month, &value.day);
  value.hour = static_cast<int>(rest / 3600);
  value.minute = static_cast<int>(rest % 3600 / 60);
  value.second = static_cast<int>(rest % 60);
  return value;
}

std::u16string FormatDateTime(const DateTime& value, std::u16string_view pattern) {
  std::u16string out;
  out.reserve(pattern.size() + 8);
  std::size_t i = 0;
  // The first character decides most tokens: the history's stamp is made after every message.
  auto at = [&](std::u16string_view token) {
    return pattern[i] == token[0] && pattern.substr(i, token.size()) == token;
  };
  while (i < pattern.size()) {
    // Only the four-letter year is a token; "yy" and single letters are copied as they are.
    if (at(u"yyyy")) {
      AppendPadded(out, value.year, 4);
      i += 4;
    } else if (at(u"mm")) {
      // "mm" right after "hh:" means minutes.
      bool minutes = i >= 3 && pattern.substr(i - 3, 3) == u"hh:";
      // For example "yyyy/mm/dd hh:mm" writes the month first and the minute second, because only
      // the second mm has "hh:" before it.
      AppendPadded(out, minutes ? value.minute : value.month, 2);
      i += 2;
    } else if (at(u"dd")) {
      AppendPadded(out, value.day, 2);
      i += 2;
    } else if (at(u"hh")) {
      AppendPadded(out, value.hour, 2);
      i += 2;
    } else if (at(u"nn")) {
      AppendPadded(out, value.minute, 2);
      i += 2;
    } else if (at(u"ss")) {
      AppendPadded(out, value.second, 2);
      i += 2;
    } else if (at(u"ww")) {
      AppendPadded(out, WeekOfYear(value), 2);
      i += 2;
    } else {
      out.push_back(pattern[i]);
      ++i;
    }
  }
  return out;
}

}  // namespace threadminder
