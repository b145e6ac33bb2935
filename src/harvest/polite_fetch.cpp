/*
 * Copes with servers that answer 429 or 503. FetchPolitely repeats the request, waiting as long as
 * the answer's Retry-After asks (whole seconds or an HTTP date, capped at kMaxRetryAfterSeconds)
 * or else the board's retrysec. The wait runs in one-second slices with events pumped between
 * them, so Cancel is seen promptly. Along the way it writes the answer's status, the busy count
 * and a reset time-out count into the run, and the wait into the form's status line.
 */
#include "harvest/polite_fetch.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <variant>
#include <vector>

#include "text/number.h"

namespace threadminder {
namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(1000);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Counts years from March so that the leap day ends the year. For 1970-01-01 the year becomes
  // 1969, era 4, year_of_era 369, day_of_year 306 and day_of_era 135080; 4 × 146097 + 135080 −
  // 719468 gives 0.
  year -= month <= 2 ? 1 : 0;
  // Floors the division for negative years, so each era is a whole 400-year cycle of 146097 days.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

int MonthNumber(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (name == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Splits at spaces, commas and (for the RFC 850 date) dashes.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ' || text[i] == ',' || text[i] == '-') {
      // Runs of separators leave no empty words, so asctime's double space before a one-digit day
      // does no harm.
      if (i > start) words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

std::optional<long long> WholeNumber(std::string_view text, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "hh:mm:ss" as seconds of the day.
std::optional<long long> TimeOfDay(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  const auto h = WholeNumber(text.substr(0, 2), 2);
  const auto m = WholeNumber(text.substr(3, 2), 2);
  const auto s = WholeNumber(text.substr(6, 2), 2);
  // A seconds value of 60 is accepted for a leap second.
  if (!h || !m || !s || *h > 23 || *m > 59 || *s > 60) return std::nullopt;
  return *h * 3600 + *m * 60 + *s;
}

// An HTTP date as Unix seconds.
std::optional<std::int64_t> HttpDate(std::string_view text) {
  const std::vector<std::string_view> w = Words(text);
  std::string_view day_text, month_text, year_text, time_text;
  // The weekday word is skipped and never checked. The RFC 850 form, split at its dashes, yields
  // the same six words as IMF-fixdate.
  if (w.size() == 6 && w[5] == "GMT") {
    // Sun, 06 Nov 1994 08:49:37 GMT  /  Sunday, 06-Nov-94 08:49:37 GMT
    day_text = w[1], month_text = w[2], year_text = w[3], time_text = w[4];
  } else if (w.size() == 5) {
    // Sun Nov  6 08:49:37 1994
    month_text = w[1], day_text = w[2], time_text = w[3], year_text = w[4];
  } else {
    return std::nullopt;
  }
  const int month = MonthNumber(month_text);
  const auto day = WholeNumber(day_text, 2);
  auto year = WholeNumber(year_text, 4);
  const auto seconds = TimeOfDay(time_text);
  if (month == 0 || !day || *day < 1 || *day > 31 || !year || !seconds) return std::nullopt;
  // Two-digit years come from the RFC 850 form: "94" becomes 1994 and "05" becomes 2005.
  if (year_text.size() == 2) *year += *year < 70 ? 2000 : 1900;
  return DaysFromCivil(*year, month, static_cast<int>(*day)) * 86400 + *seconds;
}

std::u16string StatusHead(long long msg_no) {
  return u"msg( " + NumberText(static_cast<double>(msg_no)) + u" ) 取得中 - ";
}

std::u16string BusyText(long status) {
  return u"サーバビジー(HTTP " + NumberText(static_cast<double>(status)) + u")";
}

// Sleeps `seconds` in slices, pumping between them; false when Cancel came.
bool WaitUnlessCancelled(RunContext& context, double seconds) {
  EventPump& pump = context.host.pump;
  // Counts down by the slices slept, not by the clock. 2.5 seconds sleeps 1000, 1000 and 500 ms
  // with four pump rounds; 0 seconds pumps once and checks Cancel.
  auto left = std::chrono::milliseconds(RoundToWhole<std::int64_t>(seconds * 1000));
  // At most kMaxRetryAfterSeconds / slice rounds, whatever the pump's sleep does.
  while (left.count() > 0) {
    PumpRun(context);
    if (pump.CancelRequested()) return false;
    const auto slice = std::min(left, kWaitSlice);
    pump.Sleep(slice);
    left -= slice;
  }
  PumpRun(context);
  return !pump.CancelRequested();
}

}  // namespace

bool IsBusyStatus(long status) { return status == 429 || status == 503; }

bool IsGoneStatus(long status) { return status == 404 || status == 410; }

std::optional<double> RetryAfterSeconds(std::string_view header, std::int64_t now_unix) {
  header = Trim(header);
  if (header.empty()) return std::nullopt;
  double seconds = 0;
  // "120" waits 120 seconds and "100000" is capped to 300. An empty or blank header gives nullopt,
  // so the caller keeps the board's retrysec.
  if (std::all_of(header.begin(), header.end(), IsDigit)) {
    // Any long run of digits is beyond the cap; no need to read it.
    seconds =
        header.size() > 9 ? kMaxRetryAfterSeconds : static_cast<double>(*WholeNumber(header, 9));
  } else {
    const std::optional<std::int64_t> date = HttpDate(header);
    if (!date) return std::nullopt;
    // A date already past waits 0 seconds rather than a negative time.
    seconds = static_cast<double>(std::max<std::int64_t>(0, *date - now_unix));
  }
  return std::min(seconds, kMaxRetryAfterSeconds);
}

FetchOutcome FetchPolitely(RunContext& context, const std::u16string& url) {
  HarvestRunState& run = context.run;
  // busy counts the waits made so far. Busy answers 1 to 10 are waited out, and the eleventh in a
  // row becomes a FetchFailed.
  for (int busy = 0;; ++busy) {
    FetchOutcome outcome = context.host.fetcher.Fetch(url);
    const auto* data = std::get_if<FetchData>(&outcome);
    // A time-out or failure records status 0, so no status from an earlier request lingers.
    run.page_status = data != nullptr ? data->status : 0;
    // When Cancel is already pending, the busy answer itself is returned without a wait, and
    // FetchMessagePage then sees the Cancel.
    if (data == nullptr || !IsBusyStatus(data->status) || context.host.pump.CancelRequested()) {
      return outcome;
    }
    if (busy >= kBusyAnswerLimit) {
      // The failure it becomes carries no HTTP status, so page_status is cleared as for other
      // failures.
      run.page_status = 0;
      return FetchFailed{BusyText(data->status) + u"が" + NumberText(kBusyAnswerLimit) +
                         u"回続いたためデータを取得できませんでした"};
    }
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    double seconds = run.board.retrysec;
    // A readable Retry-After overrides retrysec even when it asks for 0 seconds.
    if (auto asked = RetryAfterSeconds(data->retry_after, now)) seconds = *asked;
    ++run.busy_answers;
    context.form.status = StatusHead(run.msg_no) + BusyText(data->status) + u" " +
                          NumberText(seconds) + u"秒後に再試行(" + NumberText(busy + 1) + u"/" +
                          NumberText(kBusyAnswerLimit) + u")";
    // The caller sees the busy answer and then the Cancel.
    if (!WaitUnlessCancelled(context, seconds)) return outcome;
    // Time-outs counted before the busy wait are forgotten, so FetchMessagePage's time-out
    // allowance starts afresh.
    run.timeout_retries = 0;
  }
}

}  // namespace threadminder
