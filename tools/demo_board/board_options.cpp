/*
 * Turns the tm-demo-board command line into a BoardOptions value and supplies the usage text
 * printed with it. ParseBoardOptions walks the arguments once: --help, --log and --no-compress
 * stand alone, and every other switch takes the next argument as its value. Plain numbers go
 * through ToNumber, colon forms through ToNumbers, comma lists through ToNumberSet and hostile
 * kinds through ToHostile. Repeating a per-message switch for the same message overwrites that
 * entry, while --hostile entries pile up in order. The grow_max default is filled in only after
 * every argument is read, so it follows the final --messages.
 */
#include "board_options.h"

#include <charconv>
#include <string_view>

namespace threadminder::demo {

namespace {

// Accepts the text only if from_chars consumes every character, so "12x" and " 12" fail, as does a
// value outside long long (ec is then result_out_of_range). A leading minus passes here and is
// left to the callers' range checks.
bool ToNumber(std::string_view text, long long& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// "A", "A:B" or "A:B:C" into numbers; missing parts keep their given defaults.
bool ToNumbers(std::string_view text, std::vector<long long>& parts, size_t max_parts) {
  // Fields overwrite parts from the left and are appended past its current size, and more than
  // max_parts fields fail. With parts {0, 1} and max 2: "7:3" gives {7, 3}, "7" gives {7, 1},
  // "7:3:9" fails at the third field, and "7:" fails because the empty field after the colon is
  // not a number.
  size_t index = 0;
  while (true) {
    if (index >= max_parts) return false;
    // With no colon, substr(0, npos) takes all the remaining text as the last field.
    const size_t colon = text.find(':');
    long long value = 0;
    if (!ToNumber(text.substr(0, colon), value)) return false;
    if (index < parts.size()) {
      parts[index] = value;
    } else {
      parts.push_back(value);
    }
    ++index;
    if (colon == std::string_view::npos) return true;
    text.remove_prefix(colon + 1);
  }
}

// Each comma-separated number is inserted into out, and duplicates collapse in the set. An empty
// or non-numeric item, as in "3,,4" or "3,", fails, but the numbers before it stay inserted.
bool ToNumberSet(std::string_view rest, std::set<long long>& out) {
  while (true) {
    const size_t comma = rest.find(',');
    long long number = 0;
    if (!ToNumber(rest.substr(0, comma), number)) return false;
    out.insert(number);
    if (comma == std::string_view::npos) return true;
    rest.remove_prefix(comma + 1);
  }
}

// Exact, case-sensitive match against the names listed in the usage. Hostile::None has no name, so
// it cannot be chosen here, and kind is left untouched when nothing matches.
bool ToHostile(std::string_view name, Hostile& kind) {
  static const std::pair<std::string_view, Hostile> kKinds[] = {
      {"reset", Hostile::Reset},
      {"redirect-loop", Hostile::RedirectLoop},
      {"redirect-file", Hostile::RedirectFile},
      {"endless-chunks", Hostile::EndlessChunks},
      {"gzip-bomb", Hostile::GzipBomb},
      {"huge-headers", Hostile::HugeHeaders},
      {"no-answer", Hostile::NoAnswer},
      {"trickle", Hostile::Trickle},
      {"amplify", Hostile::Amplify},
  };
  for (const auto& [text, value] : kKinds) {
    if (name == text) {
      kind = value;
      return true;
    }
  }
  return false;
}

}  // namespace

// One static string; Run prints it to stdout after --help and to stderr after a parse error.
const char* BoardUsage() {
  return "usage: tm-demo-board [switches]\n"
         "  --port N            port on 127.0.0.1 (0 = any free port; default 8480)\n"
         "  --messages N        messages in the topic (default 300)\n"
         "  --encoding E        euc | sjis | jis | utf8 (default euc; a request may add &enc=E);\n"
         "                      utf8 pages also hold emoji and kanji Shift_JIS cannot\n"
         "  --busy N[:C]        message N answers busy C times first (default 1)\n"
         "  --busy-every K      every K-th page request answers busy\n"
         "  --empty N[:C]       message N answers with an empty body (C times; default always)\n"
         "  --oversized N[:B[:C]] message N streams a body of B bytes (default 20000000;\n"
         "                      C times, default always)\n"
         "  --slow N:MS[:C]     message N answers after MS milliseconds (C times; default always)\n"
         "  --deleted N[,N...]  messages shown as deleted (a page without items)\n"
         "  --gone N[,N...]     messages answered 410 Gone\n"
         "  --busy-status S     status of busy answers: 503 (default) or 429\n"
         "  --retry-after V     busy answers carry Retry-After: V seconds, or date:S for the\n"
         "                      HTTP date S seconds ahead\n"
         "  --hostile K[:N[:C]] message N (0 = all, the default) answers C times (0 = always)\n"
         "                      in a hostile way K: reset, redirect-loop, redirect-file,\n"
         "                      endless-chunks, gzip-bomb, huge-headers, no-answer, trickle,\n"
         "                      amplify\n"
         "  --grow-every K      the newest message number rises by one every K page requests\n"
         "  --grow-max M        the topic grows up to message M (default messages + 100)\n"
         "  --lifetime S        stop by itself after S seconds (default 600)\n"
         "  --log               one line per request on stderr\n"
         "  --no-compress       never compress answers (default: gzip when accepted)\n"
         "  --site DIR          serve the files of DIR under /site/ (404 with an error page\n"
         "                      for a missing file)\n"
         "  --site-delay MS     answer /site/ requests after MS milliseconds\n"
         "Pages: /  /board/read?topic=demo&mid=N  /board/jump?...(redirect)  /board/loop  /stats\n"
         "       /site/PATH (with --site)\n";
}

bool ParseBoardOptions(const std::vector<std::string>& args, BoardOptions& options,
                       std::string& error) {
  // Returning false with an empty error means help was asked for, and Run relies on this to tell
  // help apart from a failure.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      error.clear();  // not an error: the caller prints the usage
      return false;
    }
    if (name == "--log") {
      options.log = true;
      continue;
    }
    if (name == "--no-compress") {
      options.compress = false;
      continue;
    }
    // Every switch not handled above needs a value, so an unknown bare switch in last position is
    // reported here rather than as unknown.
    if (i + 1 >= args.size()) {
      error = "missing value or unknown switch: " + name;
      return false;
    }
    // The index is moved onto the value, so the loop's own increment then lands on the next
    // switch.
    const std::string_view value = args[++i];
    const auto bad = [&] {
      error = "bad value for " + name + ": " + std::string(value);
      return false;
    };
    long long number = 0;
    // Each branch below resets parts to its own defaults before parsing, so defaults never leak
    // from one switch to another.
    std::vector<long long> parts;
    if (name == "--port") {
      if (!ToNumber(value, number) || number < 0 || number > 65535) return bad();
      options.port = static_cast<int>(number);
    } else if (name == "--messages") {
      if (!ToNumber(value, number) || number < 0) return bad();
      options.messages = number;
    } else if (name == "--encoding") {
      if (value == "euc") {
        options.encoding = PageEncoding::Euc;
      } else if (value == "sjis") {
        options.encoding = PageEncoding::Sjis;
      } else if (value == "jis") {
        options.encoding = PageEncoding::Jis;
      } else if (value == "utf8") {
        options.encoding = PageEncoding::Utf8;
      } else {
        return bad();
      }
    } else if (name == "--busy") {
      // The count defaults to 1, so "--busy 12" makes only the first request of message 12 busy.
      // "--busy 12:0" makes every request busy, because a Limited count of 0 means all requests.
      parts = {0, 1};
      if (!ToNumbers(value, parts, 2)) return bad();
      options.busy[parts[0]] = Limited{parts[1], 0};
    } else if (name == "--busy-every") {
      if (!ToNumber(value, number) || number < 0) return bad();
      options.busy_every = number;
    } else if (name == "--empty") {
      // The count defaults to 0 here, so "--empty 5" empties every request of message 5.
      parts = {0, 0};
      if (!ToNumbers(value, parts, 2)) return bad();
      options.empty[parts[0]] = Limited{parts[1], 0};
    } else if (name == "--oversized") {
      // The fields are message, bytes and count, but Limited stores the count first and the size
      // as value. So "9:500" streams 500 bytes to every request of message 9.
      parts = {0, 20'000'000, 0};
      if (!ToNumbers(value, parts, 3) || parts[1] < 0) return bad();
      options.oversized[parts[0]] = Limited{parts[2], parts[1]};
    } else if (name == "--slow") {
      // The fields are message, milliseconds and count. For example, "4:250:2" delays the first
      // two requests of message 4 by 250 ms.
      parts = {0, 0, 0};
      if (!ToNumbers(value, parts, 3) || parts[1] < 0) return bad();
      options.slow[parts[0]] = Limited{parts[2], parts[1]};
    } else if (name == "--deleted") {
      if (!ToNumberSet(value, options.deleted)) return bad();
    } else if (name == "--gone") {
      if (!ToNumberSet(value, options.gone)) return bad();
    } else if (name == "--busy-status") {
      if (value == "503" || value == "429") {
        options.busy_status = value == "503" ? 503 : 429;
      } else {
        return bad();
      }
    } else if (name == "--retry-after") {
      // Only the number after an optional "date:" prefix is checked, but the whole value is
      // stored, prefix included. RetryAfter later tells the two forms apart by that prefix.
      const std::string_view seconds = value.starts_with("date:") ? value.substr(5) : value;
      if (!ToNumber(seconds, number) || number < 0) return bad();
      options.retry_after = std::string(value);
    } else if (name == "--hostile") {
      // Without a colon the turn keeps message 0 and count 0, so "--hostile reset" resets every
      // request of every message. "reset:7:2" limits it to the first two requests of message 7.
      HostileTurn turn;
      const size_t colon = value.find(':');
      if (!ToHostile(value.substr(0, colon), turn.kind)) return bad();
      if (colon != std::string_view::npos) {
        parts = {0, 0};
        if (!ToNumbers(value.substr(colon + 1), parts, 2)) return bad();
        turn.message = parts[0];
        turn.count = parts[1];
      }
      // Turns stay in command-line order, and HostileFor uses the first one that matches.
      options.hostile.push_back(turn);
    } else if (name == "--grow-every") {
      if (!ToNumber(value, number) || number < 0) return bad();
      options.grow_every = number;
    } else if (name == "--grow-max") {
      if (!ToNumber(value, number) || number < 0) return bad();
      options.grow_max = number;
    } else if (name == "--site") {
      if (value.empty()) return bad();
      options.site_dir = std::string(value);
    } else if (name == "--site-delay") {
      if (!ToNumber(value, number) || number < 0) return bad();
      options.site_delay = number;
    } else if (name == "--lifetime") {
      // Zero is refused as well as negatives; with a zero lifetime WatchForStop would stop the
      // server at once.
      if (!ToNumber(value, number) || number <= 0) return bad();
      options.lifetime_seconds = number;
    } else {
      error = "unknown switch: " + name;
      return false;
    }
  }
  // grow_max stays -1 only when --grow-max was not given, since that switch rejects negatives.
  // With the default 300 messages it becomes 400.
  if (options.grow_max < 0) options.grow_max = options.messages + 100;
  return true;
}

}  // namespace threadminder::demo
