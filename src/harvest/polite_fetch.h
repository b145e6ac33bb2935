#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "harvest/http_fetcher.h"
#include "harvest/run_context.h"

namespace threadminder {

// Answers 429 / 503 asked for per request before the run's error dialog takes over.
inline constexpr int kBusyAnswerLimit = 10;
// No server makes the run wait longer than this for one answer.
inline constexpr double kMaxRetryAfterSeconds = 300;

// The server asks to be asked again later.
bool IsBusyStatus(long status);
// The message is not there (any more): a page without items, counted for the summary.
bool IsGoneStatus(long status);

// Seconds a Retry-After header asks for: whole seconds, or an HTTP date (IMF-fixdate, the
// obsolete RFC 850 and asctime forms) taken against `now_unix`. A date in the past gives 0;
// anything is capped at kMaxRetryAfterSeconds; nullopt when the text is neither.
std::optional<double> RetryAfterSeconds(std::string_view header, std::int64_t now_unix);

// One request of the current message. A 429 or 503 answer is waited out as its Retry-After
// says (else the board's retrysec, as for its busy text), with the wait in the status
// line and Cancel noticed within a second, and asked again; after kBusyAnswerLimit of them the
// answer becomes a failure for the run's error dialog. Notes the answer's status in the run.
FetchOutcome FetchPolitely(RunContext& context, const std::u16string& url);

}  // namespace threadminder
