#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace threadminder::testing {

// tm-demo-board started on a free 127.0.0.1 port for the duration of a test or a suite.
class DemoBoardProcess {
 public:
  // Starts the board with --port 0, a bounded --lifetime and `args`; waits (bounded) for the
  // address it prints. ok() tells whether that worked.
  explicit DemoBoardProcess(const std::vector<std::string>& args);
  ~DemoBoardProcess();
  DemoBoardProcess(const DemoBoardProcess&) = delete;
  DemoBoardProcess& operator=(const DemoBoardProcess&) = delete;

  bool ok() const { return !base_url_.empty(); }
  const std::string& error() const { return error_; }
  // "http://127.0.0.1:PORT/"
  const std::string& base_url() const { return base_url_; }
  int port() const { return port_; }
  // base_url() + "board/read?topic=demo&mid="
  std::string MessageUrl1() const;
  // The board's /stats as text ("" when it cannot be read).
  std::string Stats() const;
  // One value of /stats ("key=value" lines); -1 when missing.
  long long StatNumber(const std::string& key) const;
  std::string StatText(const std::string& key) const;

 private:
  void Stop();

  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  int port_ = 0;
  std::string base_url_;
  std::string error_;
};

// A plain HTTP/1.0 GET over a socket to 127.0.0.1, bounded in time; the whole answer, headers
// included ("" on failure).
std::string RawHttpGet(int port, const std::string& target);

// A port on 127.0.0.1 where nothing listens (bound once, then closed).
int UnusedLoopbackPort();

}  // namespace threadminder::testing
