#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace threadminder {

// A local calendar date and time (proleptic Gregorian), as the clock and the posting dates give it.
struct DateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// Reads "yyyy/mm/dd", "yyyy-mm-dd", either with " hh:nn" or " hh:nn:ss", and the DAT form
// "yyyy/mm/dd(曜) hh:nn" this program writes. Surrounding spaces are allowed; nullopt otherwise
// or when the date does not exist.
std::optional<DateTime> ParseDateTime(std::u16string_view text);

bool IsValidDate(const DateTime& value);
// 0 = Sunday .. 6 = Saturday.
int Weekday(const DateTime& value);
// Week of the year, 1..54: the week holding 1 January is week 1, weeks start on Sunday.
int WeekOfYear(const DateTime& value);
// Seconds since 1970-01-01 00:00:00 of the same calendar (no time zone involved).
std::int64_t ToSerialSeconds(const DateTime& value);
DateTime FromSerialSeconds(std::int64_t seconds);

// Formats with the tokens yyyy, mm (month; minutes right after hh:), dd, hh, nn, ss and ww
// (week of the year: the week holding 1 January is week 1, weeks start on Sunday), each
// zero-padded; every other character is copied.
std::u16string FormatDateTime(const DateTime& value, std::u16string_view pattern);

}  // namespace threadminder
