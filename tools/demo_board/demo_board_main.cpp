// tm-demo-board: a small message board on 127.0.0.1 for the demo, the end-to-end tests and the
// benchmarks. Content is generated from the message number, so every run serves the same topic.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board_content.h"
#include "board_options.h"
#include "hostile_answers.h"
#include "page_encoding.h"

namespace threadminder::demo {
namespace {

// Set by the watcher thread, and again after listen returns. Every sleep loop, the oversized
// stream and each hostile answer poll it, so they all end soon after shutdown begins.
std::atomic<bool> g_stopping{false};

// Each byte becomes one UTF-16 unit, which keeps the text unchanged only for ASCII input.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Digits only: no sign, no spaces, and empty text is rejected. The 18-digit cap keeps out * 10
// within long long, whose maximum has 19 digits. "007" parses as 7.
bool ParseNumber(const std::string& text, long long& out) {
  if (text.empty() || text.size() > 18) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// What the tests read back through /stats.
class BoardState {
 public:
  explicit BoardState(const BoardOptions& options) : options_(options) {}

  // Taken together under one lock, so the three numbers always describe the same moment.
  struct Visit {
    long long page_request = 0;  // 1-based over all page requests
    long long mid_request = 0;   // 1-based over the requests of this message
    long long newest = 0;
  };

  // Counts and records this request under the lock, so concurrent handlers each get a distinct
  // page_request. Newest already includes this request: with grow_every 10, the 10th request sees
  // messages + 1.
  Visit CountPageRequest(long long mid, const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    Visit visit;
    visit.page_request = ++page_requests_;
    visit.mid_request = ++mid_requests_[mid];
    visit.newest = NewestLocked();
    last_target_ = req.target;
    last_user_agent_ = req.get_header_value("User-Agent");
    last_accept_encoding_ = req.get_header_value("Accept-Encoding");  // as the server used it
    return visit;
  }

  long long Newest() {
    std::lock_guard lock(mutex_);
    return NewestLocked();
  }

  void OversizedProgress(long long sent) {
    std::lock_guard lock(mutex_);
    oversized_sent_ = sent;
  }
  void OversizedEnded(bool completed) {
    std::lock_guard lock(mutex_);
    ++(completed ? oversized_completed_ : oversized_aborted_);
  }

  // One key=value per line. The per-message counts follow in ascending message order because
  // mid_requests_ is a std::map, and only messages that went through CountPageRequest appear.
  std::string Report() {
    std::lock_guard lock(mutex_);
    std::string out;
    out += "requests=" + std::to_string(page_requests_) + "\n";
    out += "newest=" + std::to_string(NewestLocked()) + "\n";
    out += "oversized_sent=" + std::to_string(oversized_sent_) + "\n";
    out += "oversized_aborted=" + std::to_string(oversized_aborted_) + "\n";
    out += "oversized_completed=" + std::to_string(oversized_completed_) + "\n";
    out += "last_target=" + last_target_ + "\n";
    out += "last_user_agent=" + last_user_agent_ + "\n";
    out += "last_accept_encoding=" + last_accept_encoding_ + "\n";
    for (const auto& [mid, count] : mid_requests_) {
      out += "mid." + std::to_string(mid) + "=" + std::to_string(count) + "\n";
    }
    return out;
  }

 private:
  // The caller must hold mutex_. With growth on, newest is messages plus one per grow_every page
  // requests, clamped to [messages, grow_max]. For example, with messages 300, grow_every 5 and
  // grow_max 310, it is 302 after 12 requests and stays 310 after 100. A grow_max below messages
  // leaves it at messages.
  long long NewestLocked() const {
    long long newest = options_.messages;
    if (options_.grow_every > 0) {
      newest += page_requests_ / options_.grow_every;
      newest = std::max(options_.messages, std::min(newest, options_.grow_max));
    }
    return newest;
  }

  // Held by reference, so the BoardOptions must outlive this object; in Run both are locals and
  // options is declared first.
  const BoardOptions& options_;
  std::mutex mutex_;
  long long page_requests_ = 0;
  std::map<long long, long long> mid_requests_;
  long long oversized_sent_ = 0;
  long long oversized_aborted_ = 0;
  long long oversized_completed_ = 0;
  std::string last_target_;
  std::string last_user_agent_;
  std::string last_accept_encoding_;
};

// True when mid has an entry and this request falls within its first count requests (count 0 means
// every request). mid_request is 1-based, so count 2 covers requests 1 and 2. When found is given,
// it receives the entry.
bool Applies(const std::map<long long, Limited>& table, long long mid, long long mid_request,
             Limited* found = nullptr) {
  const auto it = table.find(mid);
  if (it == table.end()) return false;
  if (it->second.count > 0 && mid_request > it->second.count) return false;
  if (found != nullptr) *found = it->second;
  return true;
}

// Sleeps in short slices so a stop request is never held up by a slow answer.
void SleepUnlessStopping(long long milliseconds) {
  // The flag is checked every 10 ms, so a stop waits at most about one slice. A zero or negative
  // duration returns at once.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!g_stopping && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A missing or unrecognised enc parameter falls back to the --encoding choice.
PageEncoding RequestEncoding(const httplib::Request& req, PageEncoding fallback) {
  const std::string enc = req.get_param_value("enc");
  if (enc == "euc") return PageEncoding::Euc;
  if (enc == "sjis") return PageEncoding::Sjis;
  if (enc == "jis") return PageEncoding::Jis;
  if (enc == "utf8") return PageEncoding::Utf8;
  return fallback;
}

void SendPage(httplib::Response& res, std::u16string_view text, PageEncoding encoding,
              int status = 200) {
  res.status = status;
  res.set_content(EncodePage(text, encoding),
                  std::string("text/html; charset=") + CharsetName(encoding));
}

// The provider runs after this function returns, across many calls. The shared Stream therefore
// keeps size, progress and generator state alive. state is captured by reference and must outlive
// the server, as it does in Run.
void StreamOversized(httplib::Response& res, long long size, PageEncoding encoding,
                     BoardState& state) {
  struct Stream {
    long long size = 0;
    long long sent = 0;
    unsigned state = 12345;
  };
  auto stream = std::make_shared<Stream>();
  stream->size = size;
  res.set_chunked_content_provider(
      std::string("text/html; charset=") + CharsetName(encoding),
      [stream, &state](size_t, httplib::DataSink& sink) {
        // A stop ends the body early with done(), which the release callback then counts as
        // aborted because sent < size.
        if (stream->sent >= stream->size || g_stopping) {
          sink.done();
          return true;
        }
        // Letters from a small generator, so a compressing server still sends real volume.
        std::string chunk(
            static_cast<size_t>(std::min<long long>(65536, stream->size - stream->sent)), ' ');
        for (char& c : chunk) {
          // A linear congruential step from a fixed seed, so every oversized body carries the same
          // letters.
          stream->state = stream->state * 1103515245u + 12345u;
          c = static_cast<char>('a' + (stream->state >> 16) % 26);
        }
        // A failed write, such as a client that hung up, returns false and aborts the stream.
        if (!sink.write(chunk.data(), chunk.size())) return false;
        stream->sent += static_cast<long long>(chunk.size());
        state.OversizedProgress(stream->sent);
        return true;
      },
      [stream, &state](bool success) {
        // Counted as completed only when the library reports success and every announced byte was
        // sent.
        state.OversizedEnded(success && stream->sent >= stream->size);
      });
}

// Returns the first matching turn in command-line order, where message 0 matches any message. The
// pointer points into options.hostile.
const HostileTurn* HostileFor(const BoardOptions& options, long long mid, long long mid_request) {
  for (const HostileTurn& turn : options.hostile) {
    if ((turn.message == 0 || turn.message == mid) &&
        (turn.count == 0 || mid_request <= turn.count)) {
      return &turn;
    }
  }
  return nullptr;
}

// The Retry-After value: seconds as given, or "date:S" as the HTTP date S seconds ahead.
std::string RetryAfter(const BoardOptions& options) {
  // Without the "date:" prefix the stored text is returned as given, plain seconds included.
  if (!options.retry_after.starts_with("date:")) return options.retry_after;
  // The number was validated during parsing. The date is formatted in UTC through gmtime_r.
  const std::time_t when = std::time(nullptr) + std::stoll(options.retry_after.substr(5));
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

// The checks run in a fixed order: topic, mid, counting, hostile, slow, empty, busy, oversized,
// gone, deleted, range. The first outcome that applies wins, except slow, which only delays the
// request.
void ServeMessage(const BoardOptions& options, BoardState& state, const httplib::Request& req,
                  httplib::Response& res) {
  const PageEncoding encoding = RequestEncoding(req, options.encoding);
  const std::u16string charset = Ascii(CharsetName(encoding));
  const bool beyond_sjis = encoding == PageEncoding::Utf8;
  long long mid = 0;
  // A wrong topic or a bad mid is answered before counting, so neither shows up in /stats.
  if (req.get_param_value("topic") != "demo") {
    SendPage(res, MissingPage(0, charset), encoding, 404);
    return;
  }
  if (!ParseNumber(req.get_param_value("mid"), mid)) {
    SendPage(res, MissingPage(0, charset), encoding, 400);
    return;
  }
  const BoardState::Visit visit = state.CountPageRequest(mid, req);
  // A hostile turn overrides every other behaviour. Amplify builds its own page; the other kinds
  // carry a normal message page, with mid raised to at least 1 so that "mid=0" still produces one.
  if (const HostileTurn* turn = HostileFor(options, mid, visit.mid_request)) {
    const std::u16string page =
        turn->kind == Hostile::Amplify
            ? AmplifyingPage(mid, visit.newest, charset)
            : MessagePage(MakeMessage(std::max(mid, 1LL), beyond_sjis), visit.newest, charset);
    ServeHostile(turn->kind, req, res, EncodePage(page, encoding),
                 std::string("text/html; charset=") + CharsetName(encoding), g_stopping);
    return;
  }
  Limited slow;
  // Slow only delays; the request then goes on through the checks below.
  if (Applies(options.slow, mid, visit.mid_request, &slow)) SleepUnlessStopping(slow.value);
  if (Applies(options.empty, mid, visit.mid_request)) {
    res.set_content("", std::string("text/html; charset=") + CharsetName(encoding));
    return;
  }
  // busy_every counts over all page requests regardless of message. For example, K = 3 makes
  // requests 3, 6, 9 and so on busy.
  const bool busy_turn = options.busy_every > 0 && visit.page_request % options.busy_every == 0;
  if (busy_turn || Applies(options.busy, mid, visit.mid_request)) {
    SendPage(res, BusyPage(charset), encoding, options.busy_status);
    // The header is set after SendPage so it rides on the busy answer.
    if (!options.retry_after.empty()) res.set_header("Retry-After", RetryAfter(options));
    return;
  }
  if (Limited oversized; Applies(options.oversized, mid, visit.mid_request, &oversized)) {
    StreamOversized(res, oversized.value, encoding, state);
    return;
  }
  // Gone is checked before deleted. Both use the DeletedPage body, but gone answers 410 and
  // deleted answers 200.
  if (options.gone.count(mid) > 0) {
    SendPage(res, DeletedPage(mid, charset), encoding, 410);
    return;
  }
  if (options.deleted.count(mid) > 0) {
    SendPage(res, DeletedPage(mid, charset), encoding);
    return;
  }
  // The range check uses visit.newest, which grows with page requests when growth is on.
  if (mid < 1 || mid > visit.newest) {
    SendPage(res, MissingPage(mid, charset), encoding, 404);
    return;
  }
  SendPage(res, MessagePage(MakeMessage(mid, beyond_sjis), visit.newest, charset), encoding);
}

// One file of the --site folder. Only plain relative paths are served: nothing outside it.
void ServeSiteFile(const BoardOptions& options, const std::string& relative,
                   httplib::Response& res) {
  // The delay comes before the path check, so 404 answers are delayed too.
  SleepUnlessStopping(options.site_delay);
  // Every slash-separated segment must be non-empty and neither "." nor "..". "a/b.txt" passes,
  // while "a//b", "a/", "../x" and "/etc" fail. The loop's begin <= size bound is what checks the
  // empty segment after a trailing slash.
  bool plain = !relative.empty() && relative.front() != '/';
  for (size_t begin = 0; plain && begin <= relative.size();) {
    const size_t slash = std::min(relative.find('/', begin), relative.size());
    const std::string part = relative.substr(begin, slash - begin);
    plain = !part.empty() && part != "." && part != "..";
    begin = slash + 1;
  }
  std::ifstream in;
  // A rejected path never opens the stream, so it gets the same 404 as a missing file.
  if (plain) in.open(options.site_dir + "/" + relative, std::ios::binary);
  if (!in) {
    res.status = 404;
    res.set_content(
        "<html><head><title>404 Not Found</title></head>"
        "<body><h1>Not Found</h1><p>The requested file was not found.</p></body></html>",
        "text/html; charset=US-ASCII");
    return;
  }
  // The whole file is read into memory, and every file is sent as application/octet-stream.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  res.set_content(bytes, "application/octet-stream");
}

// The library compresses whatever the client accepts. Brotli at its default quality costs
// milliseconds per page, so only gzip is offered, or nothing with --no-compress (the benchmark
// then gives every client the same work on the server's side).
void LimitCompression(httplib::Server& server, bool compress) {
  server.set_pre_routing_handler([compress](const httplib::Request& req, httplib::Response&) {
    // The request object belongs to the server and is not const; only the handler's view is.
    auto& headers = const_cast<httplib::Request&>(req).headers;
    const auto found = headers.find("Accept-Encoding");
    if (found != headers.end()) {
      // A header without gzip, or any header under --no-compress, is removed entirely, so the
      // library answers uncompressed.
      const bool gzip = compress && found->second.find("gzip") != std::string::npos;
      headers.erase(found);
      if (gzip) headers.emplace("Accept-Encoding", "gzip");
    }
    // Unhandled lets normal routing go on with the rewritten headers.
    return httplib::Server::HandlerResponse::Unhandled;
  });
}

void AddRoutes(httplib::Server& server, const BoardOptions& options, BoardState& state) {
  LimitCompression(server, options.compress);
  server.Get("/", [&](const httplib::Request& req, httplib::Response& res) {
    const PageEncoding encoding = RequestEncoding(req, options.encoding);
    SendPage(res,
             TopPage(state.Newest(), Ascii(CharsetName(encoding)), encoding == PageEncoding::Utf8),
             encoding);
  });
  server.Get("/board/read", [&](const httplib::Request& req, httplib::Response& res) {
    ServeMessage(options, state, req, res);
  });
  server.Get("/board/jump", [](const httplib::Request& req, httplib::Response& res) {
    const size_t query = req.target.find('?');
    // The query string is copied unchanged: "/board/jump?topic=demo&mid=5" redirects to
    // "/board/read?topic=demo&mid=5".
    res.set_redirect("/board/read" + (query == std::string::npos ? "" : req.target.substr(query)));
  });
  server.Get("/board/loop", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/board/loop");
  });
  if (!options.site_dir.empty()) {
    // Registered only with --site. The capture group is the path after /site/, which ServeSiteFile
    // then checks.
    server.Get(R"(/site/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
      ServeSiteFile(options, req.matches[1].str(), res);
    });
  }
  server.Get("/stats", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(state.Report(), "text/plain; charset=US-ASCII");
  });
  if (options.log) {
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.target.c_str(), res.status);
    });
  }
}

// Stops the server on SIGINT / SIGTERM or when the lifetime is over.
void WatchForStop(httplib::Server& server, long long lifetime_seconds, sigset_t signals) {
  // sigtimedwait waits in 200 ms slices and returns the signal number when one arrives. Timeouts
  // return -1, and the loop then rechecks the flag and the deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime_seconds);
  const timespec slice{0, 200'000'000};
  while (!g_stopping && std::chrono::steady_clock::now() < deadline) {
    if (sigtimedwait(&signals, nullptr, &slice) > 0) break;
  }
  // The flag is set before stop(), so sleeping handlers and open streams wind down while the
  // server shuts.
  g_stopping = true;
  server.stop();
}

// Returns exit code 0 after help, 64 on a usage error and 1 when the port cannot be bound.
int Run(int argc, char** argv) {
  BoardOptions options;
  std::string error;
  if (!ParseBoardOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    if (error.empty()) {
      std::fputs(BoardUsage(), stdout);
      return 0;
    }
    std::fprintf(stderr, "tm-demo-board: %s\n%s", error.c_str(), BoardUsage());
    return 64;
  }

  // Signals are taken by the watcher thread only; every thread started later inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Ignoring SIGPIPE makes writes to a closed connection fail with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  BoardState state(options);
  httplib::Server server;
  // 32 workers serve requests. Each slow, no-answer or trickling request holds one worker for as
  // long as it waits.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  server.set_keep_alive_max_count(1'000'000);
  server.set_keep_alive_timeout(30);
  // Headers and body go out in separate writes; without this each answer waits for a delayed ACK.
  server.set_tcp_nodelay(true);
  AddRoutes(server, options, state);

  int port = options.port;
  // With port 0, the port actually bound is the one printed below.
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
      std::fprintf(stderr, "tm-demo-board: cannot bind 127.0.0.1\n");
      return 1;
    }
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    std::fprintf(stderr, "tm-demo-board: cannot bind 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("http://127.0.0.1:%d/\n", port);
  // The URL is flushed at once, so a reader of stdout sees it before the first request is served.
  std::fflush(stdout);

  std::thread watcher(WatchForStop, std::ref(server), options.lifetime_seconds, signals);
  // This call blocks until stop(). The flag is set again afterwards, in case listen ended on its
  // own, so the watcher leaves within one slice.
  server.listen_after_bind();
  g_stopping = true;
  watcher.join();
  return 0;
}

}  // namespace
}  // namespace threadminder::demo

int main(int argc, char** argv) { return threadminder::demo::Run(argc, argv); }
