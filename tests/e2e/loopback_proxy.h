#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace threadminder::testing {

// A minimal forwarding HTTP proxy on 127.0.0.1 for plain GETs to 127.0.0.1: one connection at a
// time, one request per connection. Counts what it forwarded.
class LoopbackProxy {
 public:
  LoopbackProxy();
  ~LoopbackProxy();
  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;

  bool ok() const { return listen_fd_ >= 0; }
  int port() const { return port_; }
  int requests() const { return requests_; }
  std::string last_request_line() const;

 private:
  void Serve();
  void Handle(int client);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::string last_request_line_;
  std::thread thread_;
};

}  // namespace threadminder::testing
