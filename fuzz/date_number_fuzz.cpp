// The date and number readers on arbitrary text (Shift_JIS, as pages and settings files give
// it), with the round trips they promise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text/cp932.h"
#include "text/date_time.h"
#include "text/number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace threadminder;
  const std::u16string text = DecodeSjis(fuzz::Bytes(data, size));

  if (const auto date = ParseDateTime(text)) {
    TM_FUZZ_CHECK(IsValidDate(*date));
    TM_FUZZ_CHECK(FromSerialSeconds(ToSerialSeconds(*date)) == *date);
    TM_FUZZ_CHECK(ParseDateTime(FormatDateTime(*date, u"yyyy/mm/dd hh:nn:ss")) == *date);
    const int weekday = Weekday(*date);
    TM_FUZZ_CHECK(weekday >= 0 && weekday <= 6);
    const int week = WeekOfYear(*date);
    TM_FUZZ_CHECK(week >= 1 && week <= 54);
  }

  const double number = ReadNumber(text);
  if (std::isfinite(number)) {
    // The shortest text reads back as the same number.
    const std::u16string shown = FormatNumber(number);
    TM_FUZZ_CHECK(ReadNumber(shown) == number);
    TM_FUZZ_CHECK(IsNumeric(shown));
  }
  if (IsNumeric(text)) TM_FUZZ_CHECK(!std::isnan(number));
  (void)RoundToWhole<std::int16_t>(number);
  (void)RoundToWhole<std::int32_t>(number);
  const std::int64_t whole = RoundToWhole<std::int64_t>(number);
  for (int digits : {0, 3, 10}) {
    const std::u16string padded = FormatPadded(whole, digits);
    TM_FUZZ_CHECK(padded.size() >= static_cast<std::size_t>(digits));
    TM_FUZZ_CHECK(ReadNumber(padded) == static_cast<double>(whole));
  }
  return 0;
}
