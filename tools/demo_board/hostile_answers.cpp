/*
 * Builds the misbehaving answers chosen by --hostile, and the amplifying page. ServeHostile fills
 * the response according to the kind. The streaming kinds install content providers that the
 * server calls after ServeHostile returns, so they capture the page and their counters by value
 * and only the stopping flag by reference, which must outlive the server. Every wait polls that
 * flag in 10 ms slices.
 */
#include "hostile_answers.h"

#include <zlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "board_content.h"

namespace threadminder::demo {
namespace {

void SleepUnless(const std::atomic<bool>& stopping, std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  while (!stopping && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// 64 MB of one letter as a gzip stream of about 64 KB, made once.
const std::string& GzipBomb() {
  // Built on first use and reused afterwards; C++ makes this function-local static initialisation
  // thread-safe. windowBits 15 + 16 asks zlib for a gzip wrapper, and 64 blocks of 1 MiB go in,
  // with Z_FINISH on the last.
  static const std::string bomb = [] {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string block(1 << 20, 'a');
    std::string out;
    char buffer[65536];
    for (int i = 0; i < 64; ++i) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
      z.avail_in = static_cast<uInt>(block.size());
      const int flush = i == 63 ? Z_FINISH : Z_NO_FLUSH;
      // A completely filled output buffer means deflate may have more pending, so the loop drains
      // until a call leaves room.
      do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        deflate(&z, flush);
        out.append(buffer, sizeof buffer - z.avail_out);
      } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
  }();
  return bomb;
}

}  // namespace

std::u16string AmplifyingPage(long long mid, long long newest, std::u16string_view charset) {
  // The rest of message mid is kept. The subject becomes 9000 UTF-16 units and the author 7000.
  Message message = MakeMessage(mid);
  message.subject.clear();
  message.author.clear();
  for (int i = 0; i < 1000; ++i) {
    message.subject += u"<@AUTHOR>";
    message.author += u"<@DATE>";
  }
  return MessagePage(message, newest, charset);
}

void ServeHostile(Hostile kind, const httplib::Request& req, httplib::Response& res,
                  const std::string& page, const std::string& content_type,
                  const std::atomic<bool>& stopping) {
  switch (kind) {
    case Hostile::None:
    // Amplify is sent normally, since its attack lies in the page itself.
    case Hostile::Amplify:
      res.set_content(page, content_type);
      return;
    case Hostile::Reset:
      // Announces four times what it sends; returning false drops the connection.
      res.set_content_provider(page.size() * 4, content_type,
                               [page](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The first call sends the whole page and the next one returns
                                 // false, so a 2 KB page announced as 8 KB ends after 2 KB with
                                 // the connection dropped.
                                 if (offset > 0) return false;
                                 return sink.write(page.data(), page.size());
                               });
      return;
    case Hostile::RedirectLoop:
      // The target includes the query, so the client is sent back to exactly what it asked for.
      res.set_redirect(req.target);
      return;
    case Hostile::RedirectFile:
      res.set_redirect("file:///etc/passwd");
      return;
    case Hostile::EndlessChunks:
      res.set_chunked_content_provider(content_type, [&stopping](size_t, httplib::DataSink& sink) {
        static const std::string chunk(65536, 'x');
        // Only the stopping flag ends this body.
        if (stopping) {
          sink.done();
          return true;
        }
        return sink.write(chunk.data(), chunk.size());
      });
      return;
    case Hostile::GzipBomb:
      // Octet-stream, so the server library leaves the body as it is.
      res.set_header("Content-Encoding", "gzip");
      res.set_content(GzipBomb(), "application/octet-stream");
      return;
    case Hostile::HugeHeaders: {
      const std::string filler(1000, 'x');
      // 1024 headers of 1000 bytes each, about 1 MB plus the names.
      for (int i = 0; i < 1024; ++i) res.set_header("X-Filler-" + std::to_string(i), filler);
      res.set_content(page, content_type);
      return;
    }
    case Hostile::NoAnswer:
      // The request is held for up to 120 s and then answered normally, unless shutdown starts
      // first.
      SleepUnless(stopping, std::chrono::seconds(120));
      res.set_content(page, content_type);
      return;
    case Hostile::Trickle: {
      // The shared counter keeps the position between provider calls. Each call writes one byte
      // and then sleeps a second.
      auto sent = std::make_shared<size_t>(0);
      res.set_chunked_content_provider(content_type,
                                       [page, sent, &stopping](size_t, httplib::DataSink& sink) {
                                         if (stopping || *sent >= page.size()) {
                                           sink.done();
                                           return true;
                                         }
                                         if (!sink.write(page.data() + *sent, 1)) return false;
                                         ++*sent;
                                         SleepUnless(stopping, std::chrono::seconds(1));
                                         return true;
                                       });
      return;
    }
  }
}

}  // namespace threadminder::demo
