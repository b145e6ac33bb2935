#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace threadminder::demo {

enum class PageEncoding { Euc, Sjis, Jis, Utf8 };

// Answers no well-behaved server gives, for the client's robustness tests.
enum class Hostile {
  None,
  Reset,          // the connection closes halfway through a body of announced length
  RedirectLoop,   // the page redirects to itself
  RedirectFile,   // the page redirects to file:///etc/passwd
  EndlessChunks,  // a chunked body that never ends
  GzipBomb,       // a small gzip body that inflates to 64 MB
  HugeHeaders,    // 1 MB of response headers
  NoAnswer,       // the request is read and never answered
  Trickle,        // one byte per second
  Amplify,        // subject holding <@AUTHOR> x1000, author holding <@DATE> x1000
};

struct HostileTurn {
  Hostile kind = Hostile::None;
  long long message = 0;  // 0: every message
  long long count = 0;    // requests of that message answered so (0: all)
};

// A behaviour that applies to the first `count` requests of one message (count 0 = all of them).
struct Limited {
  long long count = 0;
  long long value = 0;  // milliseconds for slow answers, bytes for oversized ones
};

struct BoardOptions {
  int port = 8480;
  long long messages = 300;
  PageEncoding encoding = PageEncoding::Euc;
  std::map<long long, Limited> busy;       // message -> busy answers before the page
  long long busy_every = 0;                // every K-th page request answers busy
  std::map<long long, Limited> empty;      // message -> empty bodies
  std::map<long long, Limited> oversized;  // message -> body size in bytes
  std::map<long long, Limited> slow;       // message -> delay in ms
  std::set<long long> deleted;
  std::set<long long> gone;  // answered 410
  int busy_status = 503;     // status of a busy answer: 503 or 429
  std::string retry_after;   // Retry-After of busy answers: seconds, or "date:S" (now + S)
  std::vector<HostileTurn> hostile;
  long long grow_every = 0;  // the newest number rises by one after every K page requests
  long long grow_max = -1;   // -1: messages + 100
  long long lifetime_seconds = 600;
  bool log = false;
  bool compress = true;      // gzip when the client accepts it
  std::string site_dir;      // served under /site/ when set (a support site's files)
  long long site_delay = 0;  // milliseconds before every /site/ answer
};

// Parses the command line; on a bad switch returns false with a message in `error`.
bool ParseBoardOptions(const std::vector<std::string>& args, BoardOptions& options,
                       std::string& error);
const char* BoardUsage();

}  // namespace threadminder::demo
