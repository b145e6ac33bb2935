/*
 * Tests the date and time text functions: ParseDateTime against tables of accepted and rejected
 * forms, against ISO 8601 zone suffixes under a fixed TZ, and against the DAT form the output
 * writes, for random minutes; then weekday and week numbers, the serial-seconds round trip over
 * years 1 to 9999, and FormatDateTime tokens. ScopedTimeZone changes the process-wide TZ, so later
 * tests rely on its destructor putting the old value back.
 */
#include "text/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>

#include "text/cp932.h"
#include "text/search.h"

namespace threadminder {
namespace {

// Sets TZ for one test and restores it after.
class ScopedTimeZone {
 public:
  // Keeps the old TZ only if one was set; tzset makes the C library reread the variable, since
  // setenv alone does not change what localtime uses.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Restores the saved value, or unsets TZ if there was none, then calls tzset again so later
  // tests see the machine's own zone.
  ~ScopedTimeZone() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // nullopt means TZ was unset before, which differs from TZ set to an empty string.
  std::optional<std::string> saved_;
};

// The whole text must be one valid date: 1900/02/29 fails because 1900 is not a leap year while
// 2000 is, out-of-range fields fail, and a leading invalid date such as 0000/00/00 is not skipped
// to reach the one after it. Digits run together, as in 2001/1/112:00, are rejected rather than
// split.
TEST(ParseDateTime, ReadsTheAcceptedForms) {
  struct Case {
    std::u16string text;
    std::optional<DateTime> expected;
  } cases[] = {
      {u"2001/02/03", DateTime{2001, 2, 3, 0, 0, 0}},
      {u"2001-02-03 12:34", DateTime{2001, 2, 3, 12, 34, 0}},
      {u"2001/2/3 1:02:03", DateTime{2001, 2, 3, 1, 2, 3}},
      {u"  2001/02/03(土) 12:34  ", DateTime{2001, 2, 3, 12, 34, 0}},
      {u"2001/02/03（土） 12:34", DateTime{2001, 2, 3, 12, 34, 0}},
      {u"2001/02/03(土)", DateTime{2001, 2, 3, 0, 0, 0}},
      {u"1970/01/01 09:00:00", DateTime{1970, 1, 1, 9, 0, 0}},
      {u"2000/02/29", DateTime{2000, 2, 29, 0, 0, 0}},
      {u"1900/02/29", std::nullopt},
      {u"2001/02/30", std::nullopt},
      {u"2001/13/01", std::nullopt},
      {u"2001/02/03 24:00", std::nullopt},
      {u"2001/02/03 12:60", std::nullopt},
      {u"0000/00/00(00) 2001/02/03", std::nullopt},
      {u"2001/02-03", std::nullopt},
      {u"2001/02/03(x) 12:34", std::nullopt},
      {u"2001/02/03 12", std::nullopt},
      {u"2001/1/112:00", std::nullopt},  // not 11 January at 2:00
      {u"2001/02/03(土)12:34", DateTime{2001, 2, 3, 12, 34, 0}},
      {u"2001/02/03 12:34x", std::nullopt},
      {u"001/02/03", std::nullopt},
      {u"abc", std::nullopt},
      {u"", std::nullopt},
  };
  // Failures print the text as UTF-8 so the kanji cases stay readable.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDateTime(c.text), c.expected) << ToUtf8(c.text);
  }
}

// The forms boards write today; each reads as the local date and time it names.
TEST(ParseDateTime, ReadsTheFormsBoardsWrite) {
  // Two-digit years are placed by a pivot: 10 and 29 give 2010 and 2029, while 30 and 99 give 1930
  // and 1999. English weekday names are accepted in any case but unknown ones fail; fractional
  // seconds are dropped, and a trailing ID: field is allowed, while other trailing text or a
  // dangling ':' or '.' fails.
  struct Case {
    std::u16string text;
    std::optional<DateTime> expected;
  } cases[] = {
      {u"10/02/23", DateTime{2010, 2, 23, 0, 0, 0}},
      {u"29/12/31 23:59", DateTime{2029, 12, 31, 23, 59, 0}},
      {u"30-01-02", DateTime{1930, 1, 2, 0, 0, 0}},
      {u"99/01/02", DateTime{1999, 1, 2, 0, 0, 0}},
      {u"2010/02/23(火) 00:52:59", DateTime{2010, 2, 23, 0, 52, 59}},
      {u"2010/02/23 (Tue) 00:52", DateTime{2010, 2, 23, 0, 52, 0}},
      {u"10/02/23(THU) 1:02", DateTime{2010, 2, 23, 1, 2, 0}},
      {u"2010/02/23(Xyz) 1:02", std::nullopt},
      {u"2010年2月23日 0時52分59秒", DateTime{2010, 2, 23, 0, 52, 59}},
      {u"2010年2月23日 0時52分", DateTime{2010, 2, 23, 0, 52, 0}},
      {u"2010年2月23日", DateTime{2010, 2, 23, 0, 0, 0}},
      {u"2010年2月30日", std::nullopt},
      {u"2024-01-02T12:34:56", DateTime{2024, 1, 2, 12, 34, 56}},
      {u"2024-01-02T12:34", DateTime{2024, 1, 2, 12, 34, 0}},
      {u"2010/02/23 00:52:59.12", DateTime{2010, 2, 23, 0, 52, 59}},
      {u"2010/02/23(火) 00:52:59.12 ID:aBc/+", DateTime{2010, 2, 23, 0, 52, 59}},
      {u"2010/02/23 00:52 ID:abc", DateTime{2010, 2, 23, 0, 52, 0}},
      {u"2010/02/23 00:52:", std::nullopt},
      {u"2010/02/23 00:52:59.", std::nullopt},
      {u"2024-01-02T12:34:56X", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDateTime(c.text), c.expected) << ToUtf8(c.text);
  }
}

// A zone named in an ISO 8601 time converts to this machine's local time.
TEST(ParseDateTime, ConvertsIsoZonesToLocalTime) {
  // JST-9 is nine hours ahead of UTC: 03:04:05Z becomes 12:04:05, and 03:04:05-0500 is 08:04:05
  // UTC, so 17:04:05 local, with the .5 second dropped.
  ScopedTimeZone tokyo("JST-9");  // a POSIX zone: no tzdata needed
  EXPECT_EQ(ParseDateTime(u"2024-01-02T03:04:05Z"), (DateTime{2024, 1, 2, 12, 4, 5}));
  EXPECT_EQ(ParseDateTime(u"2024-01-02T03:04:05+09:00"), (DateTime{2024, 1, 2, 3, 4, 5}));
  EXPECT_EQ(ParseDateTime(u"2024-01-02T03:04:05.5-0500"), (DateTime{2024, 1, 2, 17, 4, 5}));
  // 20:00 UTC on 31 December plus nine hours crosses into the next year, checking that the date
  // rolls over with the hour.
  EXPECT_EQ(ParseDateTime(u"2023-12-31T20:00:00Z"), (DateTime{2024, 1, 1, 5, 0, 0}));
}

// The DAT date form the output writes reads back as the same date and time.
TEST(ParseDateTime, ReadsBackTheDatForm) {
  // A fixed seed keeps the 2000 trials the same on every run.
  std::mt19937 rng(42);
  std::uniform_int_distribution<std::int64_t> seconds(ToSerialSeconds({1980, 1, 1, 0, 0, 0}),
                                                      ToSerialSeconds({2099, 12, 31, 23, 59, 0}));
  for (int trial = 0; trial < 2000; ++trial) {
    // The value is rounded down to a whole minute because the DAT form written below carries no
    // seconds.
    DateTime value = FromSerialSeconds(seconds(rng) / 60 * 60);
    // In FormatDateTime, "mm" right after "hh" means minutes, so this builds text like
    // 2001/02/03(土) 12:34.
    std::u16string dat = FormatDateTime(value, u"yyyy/mm/dd") + u"(" + WeekdayKanji(value) + u")" +
                         u" " + FormatDateTime(value, u"hh:mm");
    ASSERT_EQ(ParseDateTime(dat), value) << ToUtf8(dat);
  }
}

TEST(DateTime, WeekdaysAndWeeks) {
  // Sunday is 0: 1 January 1970 was a Thursday (4), 1 January 2001 a Monday (1), and 1 January
  // 1600 a Saturday (6).
  EXPECT_EQ(Weekday({1970, 1, 1}), 4);
  EXPECT_EQ(Weekday({2001, 1, 1}), 1);
  EXPECT_EQ(Weekday({2000, 2, 29}), 2);
  EXPECT_EQ(Weekday({1600, 1, 1}), 6);
  // Weeks start on Sunday, and week 1 holds 1 January. 2001 began on a Monday, so Saturday 6
  // January is week 1 and Sunday 7 January starts week 2. The leap year 2000 began on a Saturday,
  // so 31 December 2000 falls in week 54.
  EXPECT_EQ(WeekOfYear({2001, 1, 6}), 1);
  EXPECT_EQ(WeekOfYear({2001, 1, 7}), 2);  // a Sunday starts week 2
  EXPECT_EQ(WeekOfYear({2001, 12, 31}), 53);
  EXPECT_EQ(WeekOfYear({2000, 12, 31}), 54);
  EXPECT_EQ(WeekOfYear({2006, 1, 1}), 1);  // 1 January on a Sunday
  EXPECT_EQ(WeekOfYear({2006, 1, 8}), 2);
}

TEST(DateTime, SerialSecondsRoundTrip) {
  // Seconds count from 1970-01-01 00:00 of the DateTime as written, with no zone applied: 09:00
  // gives 9 × 3600 = 32400, and a moment before 1970 is negative.
  EXPECT_EQ(ToSerialSeconds({1970, 1, 1, 0, 0, 0}), 0);
  EXPECT_EQ(ToSerialSeconds({1970, 1, 1, 9, 0, 0}), 32400);
  EXPECT_EQ(ToSerialSeconds({2001, 2, 3, 4, 5, 6}), 981173106);
  EXPECT_EQ(ToSerialSeconds({1969, 12, 31, 23, 59, 59}), -1);
  EXPECT_EQ(FromSerialSeconds(-1), (DateTime{1969, 12, 31, 23, 59, 59}));
  std::mt19937_64 rng(7);
  // Random seconds over years 1 to 9999 must each give a valid date that converts back to the same
  // number.
  std::uniform_int_distribution<std::int64_t> any(ToSerialSeconds({1, 1, 1, 0, 0, 0}),
                                                  ToSerialSeconds({9999, 12, 31, 23, 59, 59}));
  for (int trial = 0; trial < 10000; ++trial) {
    std::int64_t s = any(rng);
    DateTime value = FromSerialSeconds(s);
    ASSERT_TRUE(IsValidDate(value)) << s;
    ASSERT_EQ(ToSerialSeconds(value), s);
  }
}

// yyyy is a zero-padded four-digit year (987 gives 0987), nn is minutes, and mm is the month
// except after hh. ww is the week of the year: 3 February 2001 falls in the week that starts on
// Sunday 28 January, week 5. Other text passes through unchanged.
TEST(FormatDateTime, ExpandsTheTokens) {
  const DateTime value{2001, 2, 3, 4, 5, 6};
  struct Case {
    std::u16string pattern, expected;
  } cases[] = {
      {u"yyyymmdd-hhnnss", u"20010203-040506"},
      {u"yyyy/mm/dd hh:nn:ss", u"2001/02/03 04:05:06"},
      {u"yyyy/mm/dd", u"2001/02/03"},
      {u"hh:mm", u"04:05"},
      {u"yyyymm", u"200102"},
      {u"yyyyww", u"200105"},
      {u"yyyymmdd", u"20010203"},
      {u"(x) mm", u"(x) 02"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDateTime(value, c.pattern), c.expected) << ToUtf8(c.pattern);
  }
  EXPECT_EQ(FormatDateTime({987, 1, 1}, u"yyyy"), u"0987");
}

}  // namespace
}  // namespace threadminder
