#include "harvest/curl_http_fetcher.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/app_info.h"
#include "text/cp932.h"

namespace threadminder {

namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(50);

void EnsureCurlGlobalInit() {
  static const CURLcode init_result = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)init_result;
}

bool IsSpaceOrControl(char16_t c) { return c <= 0x20 || c == 0x7F; }

void AppendPercent(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

// State of one transfer, seen by the callbacks.
struct Transfer {
  std::string body;
  std::string retry_after;
  bool cut_at_limit = false;
  EventPump* pump = nullptr;
  std::chrono::steady_clock::time_point last_pump{};
};

// The callbacks run inside libcurl's C code, which no exception may cross.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t offered = size * count;
  const size_t room = kFetchKeepBytes - std::min(transfer->body.size(), kFetchKeepBytes);
  const size_t taken = std::min(offered, room);
  try {
    transfer->body.append(data, taken);
  } catch (...) {
    return 0;  // the transfer fails with libcurl's write error
  }
  if (taken < offered) {
    // A short count makes libcurl stop reading the answer.
    transfer->cut_at_limit = true;
  }
  return taken;
}

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != head[i]) return false;
  }
  return true;
}

// Keeps the Retry-After of the last answer; a redirect's own headers are dropped at its status
// line.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  std::string_view line(data, length);
  constexpr std::string_view kName = "retry-after:";
  if (StartsWithNoCase(line, "http/")) {
    transfer->retry_after.clear();
  } else if (StartsWithNoCase(line, "content-length:")) {
    // Room for the body at once instead of growing it chunk by chunk; only a hint, as a
    // compressed body grows past it and a redirect's length means nothing for the last answer.
    line.remove_prefix(15);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), length);
    (void)end;
    if (error == std::errc() && length > transfer->body.capacity()) {
      try {
        transfer->body.reserve(std::min(length, kFetchKeepBytes));
      } catch (...) {
        // The body then grows as it comes.
      }
    }
  } else if (StartsWithNoCase(line, kName)) {
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
    try {
      transfer->retry_after.assign(line.substr(0, 100));
    } catch (...) {
      return 0;
    }
  }
  return length;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->pump == nullptr) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - transfer->last_pump >= kPumpInterval) {
    transfer->last_pump = now;
    try {
      transfer->pump->PumpEvents();
    } catch (...) {
      // A failing event handler does not break the request.
    }
  }
  // Cancel ends the request in flight, so it takes effect within a pump, not after the
  // time-out; the caller reads the flag right after the request.
  return transfer->pump->CancelRequested() ? 1 : 0;
}

}  // namespace

CaLocation ChooseCaLocation(const std::function<const char*(const char*)>& get_env) {
  auto value = [&](const char* name) -> std::string {
    const char* text = get_env(name);
    return text != nullptr ? std::string(text) : std::string();
  };
  CaLocation location;
  location.file = value("CURL_CA_BUNDLE");
  if (location.file.empty()) location.file = value("SSL_CERT_FILE");
  location.dir = value("SSL_CERT_DIR");
  return location;
}

std::string RequestUrlBytes(std::u16string_view url) {
  while (!url.empty() && IsSpaceOrControl(url.front())) url.remove_prefix(1);
  while (!url.empty() && IsSpaceOrControl(url.back())) url.remove_suffix(1);
  std::string out;
  out.reserve(url.size());
  size_t i = 0;
  while (i < url.size()) {
    const char16_t c = url[i];
    if (c < 0x80) {
      if (IsSpaceOrControl(c)) {
        AppendPercent(out, static_cast<unsigned char>(c));
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // A run of non-ASCII characters: every Shift_JIS byte escaped, trail bytes too, so a
    // trail byte such as 0x5C never stands bare in the URL.
    size_t end = i;
    while (end < url.size() && url[end] >= 0x80) ++end;
    for (char byte : EncodeSjis(url.substr(i, end - i))) {
      AppendPercent(out, static_cast<unsigned char>(byte));
    }
    i = end;
  }
  return out;
}

CurlHttpFetcher::CurlHttpFetcher(EventPump* pump) : pump_(pump) {
  EnsureCurlGlobalInit();
  handle_ = curl_easy_init();
  const std::u16string version = kAppVersion;
  default_user_agent_ = "Threadminder/" + std::string(version.begin(), version.end());
  user_agent_ = default_user_agent_;
}

CurlHttpFetcher::~CurlHttpFetcher() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

void CurlHttpFetcher::SetAccessMode(ProxyMode mode) {
  mode_ = mode;
  options_applied_ = false;
}

void CurlHttpFetcher::SetProxy(std::u16string proxy) {
  proxy_ = RequestUrlBytes(proxy);
  options_applied_ = false;
}

void CurlHttpFetcher::SetTimeoutSeconds(int seconds) {
  // libcurl reads 0 as "no time-out"; a request must always end.
  timeout_seconds_ = std::max(seconds, 1);
  options_applied_ = false;
}

void CurlHttpFetcher::SetUserAgent(const std::u16string& agent) {
  // Header text: control characters would end the header line or start another one.
  std::string text;
  for (char c : ToUtf8(agent)) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
  }
  user_agent_ = text.empty() ? default_user_agent_ : text;
  options_applied_ = false;
}

void CurlHttpFetcher::ApplyOptions() {
  CURL* curl = handle_;
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent_.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_seconds_);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text_.data());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  ca_ = ChooseCaLocation([](const char* name) { return std::getenv(name); });
  // Only a named location is set: a null one would drop libcurl's built-in bundle.
  if (!ca_.file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_.file.c_str());
  if (!ca_.dir.empty()) curl_easy_setopt(curl, CURLOPT_CAPATH, ca_.dir.c_str());
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  switch (mode_) {
    case ProxyMode::SystemDefault:
      // Unset: libcurl then takes http_proxy / https_proxy / no_proxy from the environment.
      curl_easy_setopt(curl, CURLOPT_PROXY, static_cast<const char*>(nullptr));
      curl_easy_setopt(curl, CURLOPT_NOPROXY, static_cast<const char*>(nullptr));
      break;
    case ProxyMode::Direct:
      curl_easy_setopt(curl, CURLOPT_PROXY, "");
      curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
      break;
    case ProxyMode::NamedProxy:
      // The named proxy serves every host, whatever no_proxy says.
      curl_easy_setopt(curl, CURLOPT_PROXY, proxy_.c_str());
      curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
      break;
  }
}

FetchOutcome CurlHttpFetcher::Fetch(const std::u16string& url) {
  if (handle_ == nullptr) return FetchFailed{u"libcurl could not be initialised"};
  // An event handled by the pump must not start a second request on the busy handle.
  if (in_flight_) return FetchFailed{u"another request is still in progress"};
  in_flight_ = true;
  // The handle keeps its options between requests; they are set again only after a change.
  if (!options_applied_) {
    ApplyOptions();
    options_applied_ = true;
  }
  const std::string wire_url = RequestUrlBytes(url);
  Transfer transfer;
  transfer.pump = pump_;
  transfer.last_pump = std::chrono::steady_clock::now();
  error_text_[0] = '\0';
  curl_easy_setopt(handle_, CURLOPT_URL, wire_url.c_str());
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle_, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &transfer);
  const CURLcode code = curl_easy_perform(handle_);
  // The callbacks' data lives on this stack frame only.
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
  curl_easy_setopt(handle_, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
  curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr));
  in_flight_ = false;

  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.cut_at_limit)) {
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    const char* content_type = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_CONTENT_TYPE, &content_type);
    return FetchData{std::move(transfer.body), status, std::move(transfer.retry_after),
                     content_type != nullptr ? content_type : ""};
  }
  if (code == CURLE_OPERATION_TIMEDOUT) return FetchTimedOut{};
  const char* text = error_text_[0] != '\0' ? error_text_.data() : curl_easy_strerror(code);
  std::u16string message = FromUtf8(text);
  if (message.empty()) message = u"libcurl error " + FromUtf8(std::to_string(code));
  return FetchFailed{std::move(message)};
}

}  // namespace threadminder
