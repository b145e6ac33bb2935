/*
 * Filters fetch results for the update check: HTTP error statuses become failures, and answers
 * outside the allowed size count as unusable.
 */
#include "update/site_request.h"

#include <variant>

#include "harvest/page_fetch.h"
#include "text/cp932.h"

namespace threadminder {

FetchOutcome CheckSiteAnswer(FetchOutcome outcome) {
  const auto* data = std::get_if<FetchData>(&outcome);
  if (data == nullptr) return outcome;
  // 0: no HTTP involved (a file:// site).
  if (data->status == 0 || (data->status >= 200 && data->status <= 299)) return outcome;
  return FetchFailed{u"The requested URL returned error: " +
                     FromUtf8(std::to_string(data->status))};
}

// From 2 to kMaxPageBytes bytes inclusive, so an empty answer is never usable.
bool IsUsableSiteAnswer(const std::string& bytes) {
  return bytes.size() >= 2 && bytes.size() <= kMaxPageBytes;
}

}  // namespace threadminder
