#pragma once

#include <string>
#include <variant>

namespace threadminder {

enum class ProxyMode { SystemDefault = 0, Direct = 1, NamedProxy = 2 };

struct FetchData {
  std::string bytes;              // the response body, possibly empty
  long status = 0;                // the HTTP status of the answer; 0 where there is none (file://)
  std::string retry_after = {};   // the answer's Retry-After header as sent; empty when none
  std::string content_type = {};  // the answer's Content-Type header, "" when it has none
};
struct FetchTimedOut {};
struct FetchFailed {
  std::u16string text;  // the client's own error text
};
using FetchOutcome = std::variant<FetchData, FetchTimedOut, FetchFailed>;

// The one HTTP client of a run and of the update check; one request at a time.
class HttpFetcher {
 public:
  virtual ~HttpFetcher() = default;
  virtual void SetAccessMode(ProxyMode mode) = 0;
  virtual void SetProxy(std::u16string proxy) = 0;  // host ":" port
  virtual void SetTimeoutSeconds(int seconds) = 0;
  // The User-Agent sent from now on; empty: the program's own name and version.
  virtual void SetUserAgent(const std::u16string& agent) { (void)agent; }
  virtual FetchOutcome Fetch(const std::u16string& url) = 0;
};

}  // namespace threadminder
