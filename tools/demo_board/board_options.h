#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace threadminder::demo {

enum class PageEncoding { Euc, Sjis, Jis };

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
