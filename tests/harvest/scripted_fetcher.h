#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harvest/http_fetcher.h"

namespace threadminder::testing {

inline FetchOutcome Data(std::string bytes) { return FetchData{std::move(bytes)}; }
inline FetchOutcome TimedOut() { return FetchTimedOut{}; }
inline FetchOutcome Failed(std::u16string text) { return FetchFailed{std::move(text)}; }

// An HttpFetcher that answers a precise script: first the answers queued for the next calls
// whatever the URL, then the answers queued for the URL (its last answer repeats), then
// `fallback`. Records every request and the settings it was given.
class ScriptedFetcher : public HttpFetcher {
 public:
  void SetAccessMode(ProxyMode value) override { mode = value; }
  void SetProxy(std::u16string value) override { proxy = std::move(value); }
  void SetTimeoutSeconds(int seconds) override { timeout_seconds = seconds; }
  void SetUserAgent(const std::u16string& agent) override { user_agents.push_back(agent); }

  FetchOutcome Fetch(const std::u16string& url) override {
    requests.push_back(url);
    if (on_fetch) on_fetch(url);
    if (!next.empty()) {
      FetchOutcome answer = next.front();
      next.pop_front();
      return answer;
    }
    auto scripted = by_url.find(url);
    if (scripted != by_url.end() && !scripted->second.empty()) {
      FetchOutcome answer = scripted->second.front();
      if (scripted->second.size() > 1) scripted->second.pop_front();
      return answer;
    }
    if (fallback) return fallback(url);
    return FetchFailed{u"no answer scripted for this address"};
  }

  // Answers for one URL in order; the last one repeats.
  void Script(const std::u16string& url, std::vector<FetchOutcome> answers) {
    by_url[url] = std::deque<FetchOutcome>(answers.begin(), answers.end());
  }
  int RequestsOf(const std::u16string& url) const {
    int count = 0;
    for (const auto& request : requests) count += request == url ? 1 : 0;
    return count;
  }

  std::deque<FetchOutcome> next;
  std::map<std::u16string, std::deque<FetchOutcome>> by_url;
  std::function<FetchOutcome(const std::u16string&)> fallback;
  std::function<void(const std::u16string&)> on_fetch;  // runs during every request

  std::vector<std::u16string> requests;
  ProxyMode mode = ProxyMode::SystemDefault;
  std::u16string proxy;
  int timeout_seconds = -1;
  std::vector<std::u16string> user_agents;  // every SetUserAgent, in order
};

}  // namespace threadminder::testing
