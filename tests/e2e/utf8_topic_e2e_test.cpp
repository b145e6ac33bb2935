// A UTF-8 topic of tm-demo-board over real HTTP into the bundled UTF-8 HTML output: emoji and
// kanji beyond Shift_JIS come out byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo_board_process.h"
#include "harvest/curl_http_fetcher.h"
#include "harvest/harvest_run.h"
#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/page_charset.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;
using testing::DemoBoardProcess;

// Spelled out as bytes, not converted, so the check does not share the board's converter.
const std::string kGrinning = "\xF0\x9F\x98\x80";  // 😀
const std::string kSushi = "\xF0\x9F\x8D\xA3";     // 🍣
const std::string kMaple = "\xF0\x9F\x8D\x81";     // 🍁
const std::string kCamera = "\xF0\x9F\x93\xB7";    // 📷
const std::string kYoshi = "\xF0\xA0\xAE\xB7";     // 𠮷, outside JIS X 0208
const std::string kHokke = "\xF0\xA9\xB8\xBD";     // 𩸽

// What the UTF-8 topic adds to each of its first messages: an emoji ending the subject and a
// sentence ending the body.
struct Addition {
  int mid;
  std::string subject_emoji;
  std::string sentence;
};

std::vector<Addition> Additions() {
  return {
      {1, kSushi, ToUtf8(u"港の食堂で") + kHokke + ToUtf8(u"の塩焼きとお寿司") + kSushi},
      {2, kMaple, ToUtf8(u"紅葉") + kMaple + ToUtf8(u"が見頃でした")},
      {3, kCamera, ToUtf8(u"写真") + kCamera + ToUtf8(u"はまた今度")},
      {4, kGrinning, kYoshi + ToUtf8(u"野家で朝ごはん") + kGrinning},
  };
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo board's layout; `charset` is the only key that tells the pages' encoding.
std::u16string BoardDefinition(std::u16string_view charset) {
  return u"[basic]\r\nname=デモ掲示板\r\nmsgstr=mid\r\ncharset=" + std::u16string(charset) +
         u"\r\nitem_cnt=5\r\n"
         u"[item1]\r\nname=タイトル\r\nbf_from=<h1 class=\"topic\">\r\naf_from=</h1>\r\n"
         u"attr=<@TITLE>\r\n"
         u"[item2]\r\nname=題名\r\nbf_from=<td class=\"subject\">\r\naf_from=</td>\r\n"
         u"attr=<@SUBJECT>\r\n"
         u"[item3]\r\nname=投稿者\r\nbf_from=<td class=\"author\">\r\naf_from=</td>\r\n"
         u"attr=<@AUTHOR>\r\n"
         u"[item4]\r\nname=投稿年月日\r\nbf_from=<td class=\"date\">\r\naf_from=</td>\r\n"
         u"attr=<@DATE>\r\n"
         u"[item5]\r\nname=本文\r\nbf_from=<div class=\"body\">\r\naf_from=</div>\r\n"
         u"attr=<@BODY>\r\n";
}

// The part of the output file that holds message `mid` (up to the next message's anchor).
std::string MessageBlock(const std::string& out, int mid) {
  const std::string anchor = "<a name=\"" + std::to_string(mid) + "\">";
  const size_t begin = out.find(anchor);
  if (begin == std::string::npos) return "";
  const size_t end = out.find("<a name=\"", begin + anchor.size());
  return out.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

class Utf8TopicE2eTest : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(Utf8TopicE2eTest, EmojiSurviveByteForByteIntoUtf8Html) {
  DemoBoardProcess board({"--encoding", "utf8", "--messages", "4"});
  ASSERT_TRUE(board.ok()) << board.error();
  testing::TempDir dir;
  dir.Write("utf8.bbs", EncodeSjis(BoardDefinition(GetParam())));
  dir.Write("html-utf8.out", FileBytes(fs::path(TM_SOURCE_DIR) / "defs" / "html-utf8.out"));
  fs::create_directories(dir.path() / "out");

  MainSettings form;
  form.url1 = FromUtf8(board.MessageUrl1());
  form.from = u"1";
  form.to = u"4";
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
  form.board = {u"utf8.bbs", u"デモ掲示板", FromUtf8(board.base_url()), u"", u"mid", u"1"};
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
  EXPECT_EQ(board.StatNumber("requests"), 4);
  const std::string out = dir.Read("out/topic.html");
  EXPECT_TRUE(IsValidUtf8(out));
  EXPECT_NE(out.find("charset=UTF-8"), std::string::npos);
  EXPECT_NE(out.find("<title>" + ToUtf8(u"【デモ】週末のおでかけ情報交換スレ") + "</title>"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD in\n" << out;
  const std::string index = dir.Read("out/topic_idx.html");
  for (const Addition& a : Additions()) {
    const std::string block = MessageBlock(out, a.mid);
    EXPECT_NE(block.find(" " + a.subject_emoji + "</b>"), std::string::npos) << a.mid << "\n"
                                                                             << out;
    EXPECT_NE(block.find("<br>" + a.sentence), std::string::npos) << a.mid << "\n" << out;
    EXPECT_NE(index.find(" " + a.subject_emoji + "</a>"), std::string::npos) << a.mid << "\n"
                                                                             << index;
  }
  // The footer slot stays 200 bytes at the end.
  ASSERT_GE(out.size(), 200u);
  EXPECT_NE(out.substr(out.size() - 200).find("</html>"), std::string::npos);
}

// utf-8 named in the board definition, and auto read from the board's Content-Type.
INSTANTIATE_TEST_SUITE_P(BoardCharsets, Utf8TopicE2eTest, ::testing::Values(u"utf-8", u"auto"),
                         [](const auto& info) {
                           return std::u16string_view(info.param) == u"auto" ? "Auto" : "Utf8";
                         });

// The board's UTF-8 answers, by switch and per request: the header, the page's own <meta> and
// the characters no Japanese legacy charset holds.
TEST(DemoBoardUtf8Test, PagesAreUtf8WithMatchingHeaderAndMeta) {
  struct Case {
    std::vector<std::string> args;
    std::string target;
    std::string expected;  // bytes the page must hold
  };
  const Case cases[] = {
      {{"--encoding", "utf8"},
       "/board/read?topic=demo&mid=3&enc=bogus",
       ToUtf8(u"写真") + kCamera + ToUtf8(u"はまた今度")},
      {{}, "/board/read?topic=demo&mid=4&enc=utf8", kYoshi + ToUtf8(u"野家で朝ごはん") + kGrinning},
      {{},
       "/board/read?topic=demo&mid=2&enc=utf8",
       "<td class=\"subject\">" + ToUtf8(u"温泉旅行のおすすめ ") + kMaple + "</td>"},
      {{"--encoding", "utf8"}, "/", "enc=utf8\">UTF-8</a>"},
  };
  for (const Case& c : cases) {
    DemoBoardProcess board(c.args);
    ASSERT_TRUE(board.ok()) << board.error();
    const std::string answer = testing::RawHttpGet(board.port(), c.target);
    const size_t head_end = answer.find("\r\n\r\n");
    ASSERT_NE(head_end, std::string::npos) << c.target << "\n" << answer;
    const std::string head = answer.substr(0, head_end);
    const std::string page = answer.substr(head_end + 4);
    EXPECT_NE(head.find(" 200 "), std::string::npos) << c.target << "\n" << head;
    EXPECT_NE(head.find("Content-Type: text/html; charset=UTF-8"), std::string::npos)
        << c.target << "\n"
        << head;
    EXPECT_NE(page.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"),
              std::string::npos)
        << c.target;
    EXPECT_TRUE(IsValidUtf8(page)) << c.target;
    EXPECT_NE(page.find(c.expected), std::string::npos) << c.target << "\n" << page;
  }
}

}  // namespace
}  // namespace threadminder
