// A UTF-8 topic over real HTTP into the bundled UTF-8 HTML output: emoji and kanji beyond
// Shift_JIS come out byte for byte. tm-demo-board serves Japanese charsets only, so a small page
// server of the test's own serves the topic on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "harvest/curl_http_fetcher.h"
#include "harvest/harvest_run.h"
#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

const std::string kEmoji = "\xF0\x9F\x98\x80\xF0\x9F\x8D\xA3";  // 😀🍣
const std::string kRareKanji = "\xF0\xA9\xB8\xBD";              // 𩸽, beyond the BMP
const std::string kTitle = "\xE9\x87\xA3\xE3\x82\x8A\xE3\x82\xB9\xE3\x83\xAC";  // 釣りスレ

std::string Body(int mid) {
  return "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAE" + kRareKanji + " " + kEmoji + " #" +
         std::to_string(mid) + "<br>&lt;ok&gt;";
}

std::string PageOf(int mid) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + kTitle +
         "</title></head><body><h1 class=\"t\">" + kTitle +
         "</h1><div class=\"m\"><span "
         "class=\"s\">Re: " +
         kEmoji +
         "</span><span class=\"a\">\xE5\x90\x8D\xE7\x84\xA1\xE3\x81"
         "\x97</span><span class=\"d\">2024/01/0" +
         std::to_string(mid) + " 12:00</span><div class=\"b\">" + Body(mid) +
         "</div></div></body></html>";
}

// The pages of one topic, UTF-8, on a free port of 127.0.0.1 while the object lives.
class Utf8PageServer {
 public:
  Utf8PageServer() {
    server_.Get("/read", [](const httplib::Request& req, httplib::Response& res) {
      const int mid = req.has_param("mid") ? std::stoi(req.get_param_value("mid")) : 0;
      if (mid < 1 || mid > 3) {
        res.status = 404;
        return;
      }
      res.set_content(PageOf(mid), "text/html; charset=UTF-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Utf8PageServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
};

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr char16_t kBoard[] =
    u"[basic]\r\nname=UTF-8 board\r\nmsgstr=mid\r\ncharset=auto\r\nitem_cnt=5\r\n"
    u"[item1]\r\nname=タイトル\r\nbf_from=<h1 class=\"t\">\r\naf_from=</h1>\r\nattr=<@TITLE>\r\n"
    u"[item2]\r\nname=題名\r\nbf_from=<span class=\"s\">\r\naf_from=</span>\r\n"
    u"attr=<@SUBJECT>\r\n"
    u"[item3]\r\nname=投稿者\r\nbf_from=<span class=\"a\">\r\naf_from=</span>\r\n"
    u"attr=<@AUTHOR>\r\n"
    u"[item4]\r\nname=投稿年月日\r\nbf_from=<span class=\"d\">\r\naf_from=</span>\r\n"
    u"attr=<@DATE>\r\n"
    u"[item5]\r\nname=本文\r\nbf_from=<div class=\"b\">\r\naf_from=</div>\r\nattr=<@BODY>\r\n";

TEST(Utf8TopicE2eTest, EmojiSurviveByteForByteIntoUtf8Html) {
  Utf8PageServer server;
  ASSERT_GT(server.port(), 0);
  testing::TempDir dir;
  dir.Write("utf8.bbs", EncodeSjis(kBoard));
  dir.Write("html-utf8.out", FileBytes(fs::path(TM_SOURCE_DIR) / "defs" / "html-utf8.out"));
  fs::create_directories(dir.path() / "out");

  MainSettings form;
  form.url1 = u"http://127.0.0.1:" + FromUtf8(std::to_string(server.port())) + u"/read?mid=";
  form.from = u"1";
  form.to = u"3";
  form.maxmsg = false;
  form.topictofilename = false;
  form.outfile = dir.dir() + u"out/topic.html";
  form.timeout = u"15";
  form.retry = u"2";
  form.proxy = 1;
  form.error = 1;
  form.devidecnt = u"1000";
  form.devidefilesize = u"1000";
  form.createtitleindex = true;
  form.board = {u"utf8.bbs", u"UTF-8 board", u"http://127.0.0.1/", u"", u"mid", u"1"};
  form.output = {u"html-utf8.out", u"HTML UTF-8", u"html", u"utf-8"};
  AppLocation where;
  where.app_dir = dir.dir();
  where.history_path = dir.dir() + u"record.dat";
  HistoryStore history;
  testing::RecordingDialogs dialogs;
  testing::FakeClock clock;
  testing::FakeEventPump pump(&clock);
  CurlHttpFetcher fetcher(&pump);
  class : public Shell {
    bool Open(std::u16string_view) override { return true; }
    bool OpenInEditor(std::u16string_view) override { return true; }
    bool OpenFolder(std::u16string_view) override { return true; }
  } shell;
  RunHost host{dialogs, pump, clock, shell, fetcher, {}, {}};
  host.ask_completion = false;
  const RunSummary summary = HarvestRun(form, history, where, host);

  EXPECT_EQ(summary.result, RunResult::Completed);
  for (const auto& box : dialogs.Boxes()) ADD_FAILURE() << ToUtf8(box.text);
  const std::string out = dir.Read("out/topic.html");
  EXPECT_NE(out.find("charset=UTF-8"), std::string::npos);
  EXPECT_NE(out.find("<title>" + kTitle + "</title>"), std::string::npos) << out;
  for (int mid = 1; mid <= 3; ++mid) {
    EXPECT_NE(out.find("<div class=\"body\">" + Body(mid) + "</div>"), std::string::npos)
        << mid << "\n"
        << out;
  }
  EXPECT_NE(out.find("<b>Re: " + kEmoji + "</b>"), std::string::npos);
  // The footer slot stays 200 bytes at the end.
  ASSERT_GE(out.size(), 200u);
  EXPECT_NE(out.substr(out.size() - 200).find("</html>"), std::string::npos);
  const std::string index = dir.Read("out/topic_idx.html");
  EXPECT_NE(index.find("Re: " + kEmoji), std::string::npos) << index;
}

}  // namespace
}  // namespace threadminder
