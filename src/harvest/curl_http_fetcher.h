#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/event_pump.h"
#include "harvest/http_fetcher.h"

namespace threadminder {

// Bytes kept of one answer: one more than the largest usable body, so the caller still sees an
// oversized answer as oversized while the rest of it is never read.
inline constexpr std::size_t kFetchKeepBytes = 2'000'002;

// The URL as it goes on the wire: spaces and control characters around it dropped, every byte of
// a non-ASCII character (as Shift_JIS) and every inner space or control character as %XX.
std::string RequestUrlBytes(std::u16string_view url);

// Where to find the certificates that HTTPS trusts, when the environment names them: libcurl
// reads none of SSL_CERT_FILE, SSL_CERT_DIR and CURL_CA_BUNDLE itself, so a user behind an
// inspecting proxy could not trust its certificate without touching the system's store.
// CURL_CA_BUNDLE wins over SSL_CERT_FILE; unset and empty variables count as absent.
struct CaLocation {
  std::string file;  // CURLOPT_CAINFO, empty: libcurl's built-in choice
  std::string dir;   // CURLOPT_CAPATH, empty: likewise
};
CaLocation ChooseCaLocation(const std::function<const char*(const char*)>& get_env);

// HttpFetcher over one libcurl easy handle, kept between requests so connections are reused.
class CurlHttpFetcher final : public HttpFetcher {
 public:
  // `pump` (may be null) is run from the transfer's progress callback so a window stays live.
  explicit CurlHttpFetcher(EventPump* pump);
  ~CurlHttpFetcher() override;
  CurlHttpFetcher(const CurlHttpFetcher&) = delete;
  CurlHttpFetcher& operator=(const CurlHttpFetcher&) = delete;

  void SetAccessMode(ProxyMode mode) override;
  void SetProxy(std::u16string proxy) override;
  void SetTimeoutSeconds(int seconds) override;
  void SetUserAgent(const std::u16string& agent) override;
  FetchOutcome Fetch(const std::u16string& url) override;

 private:
  void ApplyOptions();

  EventPump* pump_;
  void* handle_;  // CURL*, kept out of this header
  ProxyMode mode_ = ProxyMode::SystemDefault;
  std::string proxy_;
  long timeout_seconds_ = 15;
  bool in_flight_ = false;
  bool options_applied_ = false;  // the handle holds the settings above
  std::string default_user_agent_;
  std::string user_agent_;
  CaLocation ca_;  // kept here: libcurl keeps only a pointer to the text on some versions
  std::array<char, 256> error_text_{};
};

}  // namespace threadminder
