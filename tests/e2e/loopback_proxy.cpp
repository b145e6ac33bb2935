#include "loopback_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

namespace threadminder::testing {

namespace {

constexpr int kIoWaitMs = 10'000;
// Reading the head stops at 64 KiB even if no blank line has come.
constexpr size_t kMaxHead = 64 * 1024;

// Polls in 100 ms slices until the fd is readable, or returns false at the deadline.
bool WaitReadable(int fd, const std::chrono::steady_clock::time_point& deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd poll_fd{fd, POLLIN, 0};
    if (poll(&poll_fd, 1, 100) > 0) return true;
  }
  return false;
}

// send may write only part of the data, so this loops; false on an error or a zero-byte send.
bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

LoopbackProxy::LoopbackProxy() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // Any failure leaves listen_fd_ at -1 with no thread started.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 16) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    return;
  }
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  // Started last because Serve reads listen_fd_.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackProxy::~LoopbackProxy() {
  // Serve checks stop_ between 50 ms polls, so the join also waits out a request in progress, up
  // to its 10 s deadline.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
}

std::string LoopbackProxy::last_request_line() const {
  std::lock_guard lock(mutex_);
  return last_request_line_;
}

void LoopbackProxy::Serve() {
  while (!stop_) {
    pollfd poll_fd{listen_fd_, POLLIN, 0};
    if (poll(&poll_fd, 1, 50) <= 0) continue;
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Handle(client);
    close(client);
  }
}

void LoopbackProxy::Handle(int client) {
  // One deadline covers both reading the client head and relaying the answer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIoWaitMs);
  std::string head;
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
    if (!WaitReadable(client, deadline)) return;
    char buffer[4096];
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    head.append(buffer, static_cast<size_t>(got));
  }
  // "GET http://127.0.0.1:PORT/path HTTP/1.1"
  const size_t line_end = head.find("\r\n");
  const std::string line = head.substr(0, line_end);
  {
    std::lock_guard lock(mutex_);
    // Recorded before validation, so a rejected request still shows in last_request_line().
    last_request_line_ = line;
  }
  const std::string scheme = "GET http://127.0.0.1:";
  const size_t path_start = line.find('/', scheme.size());
  const size_t version_start = line.rfind(' ');
  if (line.compare(0, scheme.size(), scheme) != 0 || path_start == std::string::npos ||
      version_start <= path_start) {
    SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  const int target_port = std::stoi(line.substr(scheme.size(), path_start - scheme.size()));
  std::string forwarded =
      "GET " + line.substr(path_start, version_start - path_start) + " HTTP/1.1\r\n";
  // Headers as they came, but the connection closes after this one answer.
  size_t pos = line_end + 2;
  while (true) {
    const size_t end = head.find("\r\n", pos);
    // An empty line ends the header block.
    if (end == std::string::npos || end == pos) break;
    const std::string header = head.substr(pos, end - pos);
    const bool hop =
        header.rfind("Proxy-Connection:", 0) == 0 || header.rfind("Connection:", 0) == 0;
    if (!hop) forwarded += header + "\r\n";
    pos = end + 2;
  }
  forwarded += "Connection: close\r\n\r\n";

  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(target_port);
  if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (server >= 0) close(server);
    SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  // Counts only requests that reached the target server.
  ++requests_;
  if (SendAll(server, forwarded)) {
    // Ends when the server closes, the deadline passes, or sending to the client fails.
    while (WaitReadable(server, deadline)) {
      char buffer[16384];
      const ssize_t got = recv(server, buffer, sizeof buffer, 0);
      if (got <= 0 || !SendAll(client, std::string_view(buffer, static_cast<size_t>(got)))) break;
    }
  }
  close(server);
}

}  // namespace threadminder::testing
