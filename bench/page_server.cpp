// bench_page_server: message pages of about 6 KB in EUC-JP with Japanese text, as tm-demo-board
// lays them out (demo_board.bbs reads them), served over keep-alive HTTP/1.1 on 127.0.0.1 by one
// thread with poll(), so that the clients being compared, not the server, set the pace.
//
// usage: bench_page_server [--port N] [--lifetime S]
//   prints "http://127.0.0.1:PORT/" on its first line; pages: /board/read?topic=demo&mid=N
#include <arpa/inet.h>
#include <iconv.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ToEucJp(const std::string& utf8) {
  iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open");
    std::exit(1);
  }
  std::string out(utf8.size() * 2, '\0');
  char* in_ptr = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// Target size in bytes of each whole page body once encoded in EUC-JP; MakeParts pads the tail
// until the page reaches it.
constexpr std::size_t kPageBytes = 6 * 1024;

// A page cut in three around the message number, each part already in EUC-JP.
struct PageParts {
  // Only the message number and the next message number go between these parts, so a page never
  // needs converting again while serving.
  std::string head, middle, tail;
};

// Each part is converted once at start-up.
PageParts MakeParts() {
  const std::string head =
      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\n"
      "<title>デモ掲示板：【デモ】週末のおでかけ情報交換スレ</title>\n</head>\n<body>\n"
      "<div class=\"crumb\"><a href=\"/\">デモ掲示板</a> &gt; トピック</div>\n"
      "<h1 class=\"topic\">【デモ】週末のおでかけ情報交換スレ</h1>\n"
      "<p class=\"info\">最新メッセージ番号：<span class=\"newest\">100000</span></p>\n"
      "<table class=\"msg\">\n<tr><th>番号</th><td class=\"no\">";
  const std::string middle =
      "</td></tr>\n<tr><th>題名</th><td class=\"subject\">紅葉の見頃について</td></tr>\n"
      "<tr><th>投稿者</th><td class=\"author\">旅好きＯＬ</td></tr>\n"
      "<tr><th>投稿日時</th><td class=\"date\">2025/01/02 10:20</td></tr>\n</table>\n"
      "<div class=\"body\">\n先週末に行ってきました。とても良かったです。<br>"
      "混雑を避けるなら朝早くがおすすめですよ。<br>ｶﾀｶﾅで書かれた看板が目印です。\n</div>\n"
      "<p class=\"nav\"><a href=\"read?topic=demo&amp;mid=";
  std::string tail = "\">次のメッセージ</a></p>\n<div class=\"side\">\n";
  const std::string filler =
      "<p>"
      "写真を撮るなら午後三時ごろの光がきれいでした。入場料は大人１，２００円、子供６００円でした。"
      "帰りに寄った喫茶店のケーキが絶品でした。</p>\n";
  const std::string end = "</div>\n</body>\n</html>\n";
  PageParts parts{ToEucJp(head), ToEucJp(middle), ""};
  const std::string filler_euc = ToEucJp(filler);
  std::string tail_euc = ToEucJp(tail);
  const std::string end_euc = ToEucJp(end);
  // The 10 bytes leave room for the two message numbers put in later (mid=1000 adds "1000" and
  // "1001", 8 bytes), so the finished page lands near kPageBytes.
  while (parts.head.size() + parts.middle.size() + tail_euc.size() + end_euc.size() + 10 <
         kPageBytes) {
    tail_euc += filler_euc;
  }
  parts.tail = tail_euc + end_euc;
  return parts;
}

// Builds one whole HTTP response, headers included; any target without the read prefix gets an
// empty 404 that keeps the connection open.
std::string Answer(const PageParts& parts, const std::string& target) {
  const std::string prefix = "/board/read?topic=demo&mid=";
  if (target.compare(0, prefix.size(), prefix) != 0) {
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
  }
  // atoll reads only the leading digits, so a missing or non-numeric mid gives 0 and the page for
  // message 0.
  const long long mid = std::atoll(target.c_str() + prefix.size());
  const std::string body =
      parts.head + std::to_string(mid) + parts.middle + std::to_string(mid + 1) + parts.tail;
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=EUC-JP\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Per client: `in` holds received bytes not yet parsed, `out` the queued responses, and `sent` how
// much of `out` has already gone out.
struct Connection {
  int fd;
  std::string in;
  std::string out;
  std::size_t sent = 0;
};

// Answers every whole request received so far; false when the client asked to close.
bool Serve(const PageParts& parts, Connection& c) {
  for (;;) {
    // A request ends at the first blank line; anything after it stays in `in` for the next pass,
    // which lets pipelined requests be answered in order.
    const std::size_t end = c.in.find("\r\n\r\n");
    if (end == std::string::npos) return true;
    const std::string request = c.in.substr(0, end);
    c.in.erase(0, end + 4);
    const std::size_t space = request.find(' ');
    const std::size_t space2 = request.find(' ', space + 1);
    // A request line without two spaces is treated as unusable and the connection is closed.
    if (space == std::string::npos || space2 == std::string::npos) return false;
    c.out += Answer(parts, request.substr(space + 1, space2 - space - 1));
    if (request.find("Connection: close") != std::string::npos) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  long lifetime = 3600;
  // Arguments are read in pairs, and an unknown flag is skipped with its value; port 0 lets the
  // system pick a free port.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--port") == 0) port = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--lifetime") == 0) lifetime = std::atol(argv[i + 1]);
  }
  const PageParts parts = MakeParts();

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  // Lets the port be bound again at once after an earlier run.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0) {
    std::perror("bench_page_server");
    return 1;
  }
  socklen_t length = sizeof address;
  // Reads back the port actually bound, which matters when port 0 was asked for.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("http://127.0.0.1:%d/\n", ntohs(address.sin_port));
  // Reports the full response size for a four-digit message number, headers included.
  std::printf("page bytes: %zu\n", Answer(parts, "/board/read?topic=demo&mid=1000").size());
  std::fflush(stdout);

  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
  std::vector<Connection> connections;
  std::vector<char> buffer(1 << 16);
  while (std::chrono::steady_clock::now() < stop) {
    std::vector<pollfd> polled{{listener, POLLIN, 0}};
    for (const Connection& c : connections) {
      // A connection waits for writing while output is unsent and only reads again once it has
      // drained, so one client is never more than one batch of answers ahead.
      polled.push_back({c.fd, static_cast<short>(c.sent < c.out.size() ? POLLOUT : POLLIN), 0});
    }
    // The one-second timeout makes the lifetime check run even when no client is active.
    if (poll(polled.data(), polled.size(), 1000) <= 0) continue;
    if (polled[0].revents & POLLIN) {
      const int fd = accept(listener, nullptr, nullptr);
      if (fd >= 0) {
        // Turns off send coalescing so each small response goes out without waiting for more data.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        connections.push_back({fd, {}, {}, 0});
      }
    }
    for (std::size_t i = 1; i < polled.size(); ++i) {
      // polled[i] matches connections[i - 1] because the list was built in the same order; a
      // connection accepted this round is only polled on the next pass.
      Connection& c = connections[i - 1];
      bool open = true;
      if (polled[i].revents & (POLLERR | POLLHUP)) open = false;
      if (open && (polled[i].revents & POLLOUT)) {
        const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n <= 0) open = false;
        if (n > 0) c.sent += static_cast<std::size_t>(n);
        // Once everything is sent the buffer is emptied, so `sent` and `out` start again from
        // zero.
        if (c.sent == c.out.size()) {
          c.out.clear();
          c.sent = 0;
        }
      } else if (open && (polled[i].revents & POLLIN)) {
        const ssize_t n = recv(c.fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
          open = false;
        } else {
          c.in.append(buffer.data(), static_cast<std::size_t>(n));
          // A client that asked to close still gets its answer; the socket closes after it.
          if (!Serve(parts, c) && c.out.empty()) open = false;
        }
      }
      if (!open) {
        close(c.fd);
        // Closed connections are only marked here and removed after the loop, which keeps the
        // indices into polled aligned.
        c.fd = -1;
      }
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
  }
  return 0;
}
