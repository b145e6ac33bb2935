#pragma once

#include <string>

#include "harvest/http_fetcher.h"

namespace threadminder {

// The client's text for a time-out that the retries did not cure.
inline constexpr char16_t kSiteTimedOutText[] = u"サーバからの応答がタイムアウトしました";

// An answer the site marked as an error (any HTTP status outside 2xx) becomes a failure with the
// status in its text, so an error page is never taken for a version or definition file.
FetchOutcome CheckSiteAnswer(FetchOutcome outcome);

// From 2 to 2,000,001 bytes: an answer the update check can use.
bool IsUsableSiteAnswer(const std::string& bytes);

}  // namespace threadminder
