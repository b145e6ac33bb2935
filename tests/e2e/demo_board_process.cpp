/*
 * Starts tm-demo-board as a child process with its stdout on a pipe, reads the first line it
 * prints to learn its loopback address and port, and stops it with SIGTERM, then SIGKILL, when
 * start fails or the object is destroyed. Stats queries each open a fresh loopback connection
 * through RawHttpGet, which sends one HTTP/1.0 request and reads until the server closes or ten
 * seconds pass. StatText and StatNumber scan the body's key=value lines. UnusedLoopbackPort gets a
 * free port from the kernel by binding to port 0.
 */
#include "demo_board_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace threadminder::testing {

namespace {

constexpr int kStartWaitMs = 10'000;
constexpr int kIoWaitMs = 10'000;

int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

DemoBoardProcess::DemoBoardProcess(const std::vector<std::string>& args) {
  const std::string program = std::string(TM_BIN_DIR) + "/tm-demo-board";
  // With --port 0 the board picks a free port and reports it on its first line; caller args follow
  // the fixed ones.
  std::vector<std::string> argv_text = {program, "--port", "0", "--lifetime", "300"};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argv_text's strings, so argv_text must outlive the posix_spawn call.
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child; only the dup2'd copy on its stdout survives
  // exec.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error_ = "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read reports end of file once the child exits or
  // closes stdout.
  close(pipe_fds[1]);
  stdout_fd_ = pipe_fds[0];
  if (spawned != 0) {
    pid_ = -1;
    error_ = "cannot start " + program;
    return;
  }

  // The first line is the address; wait for it, bounded.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
  // Polls in 100 ms slices so the deadline is rechecked; ends on a newline, the deadline, or read
  // returning 0 or an error.
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd poll_fd{stdout_fd_, POLLIN, 0};
    if (poll(&poll_fd, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(stdout_fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    line.append(buffer, static_cast<size_t>(got));
  }
  const std::string prefix = "http://127.0.0.1:";
  const size_t end = line.find('\n');
  if (end == std::string::npos || line.compare(0, prefix.size(), prefix) != 0) {
    error_ = "tm-demo-board printed no address: " + line;
    Stop();
    return;
  }
  base_url_ = line.substr(0, end);
  // stoi stops at the '/', so "8123/" gives 8123.
  port_ = std::stoi(base_url_.substr(prefix.size()));
}

DemoBoardProcess::~DemoBoardProcess() { Stop(); }

// Runs from both the failed constructor and the destructor; resetting pid_ and stdout_fd_ to -1
// makes a second call do nothing.
void DemoBoardProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    bool ended = false;
    // Up to 100 checks 50 ms apart, about 5 s, for the child to exit; then SIGKILL and a blocking
    // wait.
    for (int i = 0; i < 100 && !ended; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        ended = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  if (stdout_fd_ >= 0) {
    close(stdout_fd_);
    stdout_fd_ = -1;
  }
}

std::string DemoBoardProcess::MessageUrl1() const {
  return base_url_ + "board/read?topic=demo&mid=";
}

std::string DemoBoardProcess::Stats() const {
  const std::string answer = RawHttpGet(port_, "/stats");
  // RawHttpGet returns headers too; the body starts after the first blank line.
  const size_t body = answer.find("\r\n\r\n");
  return body == std::string::npos ? "" : answer.substr(body + 4);
}

std::string DemoBoardProcess::StatText(const std::string& key) const {
  std::istringstream lines(Stats());
  std::string line;
  while (std::getline(lines, line)) {
    // Matching key plus '=' at line start keeps "mid.2" from matching "mid.20=...".
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  }
  return "";
}

long long DemoBoardProcess::StatNumber(const std::string& key) const {
  const std::string text = StatText(key);
  // Missing keys give -1; stoll throws on text that is not a number.
  return text.empty() ? -1 : std::stoll(text);
}

std::string RawHttpGet(int port, const std::string& target) {
  const int fd = ConnectLoopback(port);
  if (fd < 0) return "";
  const std::string request =
      "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    close(fd);
    return "";
  }
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIoWaitMs);
  // With Connection: close the server ends the answer by closing, so recv returning 0 ends the
  // loop; otherwise the deadline does.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd poll_fd{fd, POLLIN, 0};
    if (poll(&poll_fd, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return answer;
}

// After close nothing listens on the chosen port, though another process could take it later.
int UnusedLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace threadminder::testing
