/*
 * Runs a whole harvest in a temporary app folder over scripted fetch answers, with a fake clock
 * and event pump, so no test waits or touches the network. The constructor writes the test board
 * and a plain text output definition in Shift_JIS with CR LF, then fills the form for messages 1
 * to 3 into out/log.txt. A test changes form, scripts pages with ServeRange, calls Run, and reads
 * the outcome through Out, Texts, RecordLines and the recorded status lines. Each fetch advances
 * the clock one second and records the status line, and each pump records it as well.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harvest/harvest_run.h"
#include "harvest/scripted_fetcher.h"
#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder::testing {

// Text as a definition file holds it: Shift_JIS with CR LF.
inline std::string SjisLines(std::u16string_view text) {
  // A CR is put before every LF, so "a\nb" becomes "a\r\nb"; a CR already present is not looked
  // at.
  std::u16string crlf;
  for (char16_t c : text) {
    if (c == u'\n') crlf += u'\r';
    crlf += c;
  }
  return EncodeSjis(crlf);
}

// Each byte becomes one char16_t, which matches the text only for ASCII.
inline std::u16string U16(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// Open always succeeds and only records its target; editor and folder opens go through it, so all
// three kinds land in opened.
class RecordingShell : public Shell {
 public:
  bool Open(std::u16string_view target) override {
    opened.emplace_back(target);
    return true;
  }
  bool OpenInEditor(std::u16string_view path) override { return Open(path); }
  bool OpenFolder(std::u16string_view path) override { return Open(path); }
  std::vector<std::u16string> opened;
};

// A board whose pages read <t>title</t><b>body</b><d>date</d><max>newest</max>, Shift_JIS as is.
inline constexpr char16_t kBoardFile[] =
    u"[basic]\n"
    u"name=Test board\n"
    u"msgstr=mid\n"
    u"charchange=1\n"
    u"item_cnt=4\n"
    u"busy=BUSY NOW\n"
    u"retrysec=3\n"
    u"[item1]\nname=タイトル\nbf_from=<t>\naf_from=</t>\nattr=<@TITLE>\n"
    u"[item2]\nname=本文\nbf_from=<b>\naf_from=</b>\nattr=<@BODY>\n"
    u"[item3]\nname=投稿年月日\nbf_from=<d>\naf_from=</d>\nattr=<@DATE>\n"
    u"[item4]\nname=最大メッセージ数\nbf_from=<max>\naf_from=</max>\nattr=<@MAX>\n";

// Plain text output: header "H", one line per message, index lines, footer "F".
inline constexpr char16_t kOutputFile[] =
    u"[basic]\nname=Text\nmark=txt\n"
    u"[html1]\nH<@SYS_CR><@SYS_LF>\n"
    u"[html2]\n<@SYS_MSG_NUM>:<@BODY><@SYS_CR><@SYS_LF>\n"
    u"[html3]\nF\n"
    u"[html1_idx]\nIDX <@SYS_OUT_FILENAME_ORIGIN><@SYS_CR><@SYS_LF>\n"
    u"[html2_idx]\n<@SYS_MSG_NUM> <@TITLE>\n";

// The page comes in the order title, body, date, newest, and an empty date or newest is left out:
// Page("Topic", "body 2") gives "<html><t>Topic</t><b>body 2</b></html>".
inline std::string Page(std::string_view title, std::string_view body, std::string_view newest = "",
                        std::string_view date = "") {
  std::string page = "<html><t>" + std::string(title) + "</t><b>" + std::string(body) + "</b>";
  if (!date.empty()) page += "<d>" + std::string(date) + "</d>";
  if (!newest.empty()) page += "<max>" + std::string(newest) + "</max>";
  return page + "</html>";
}

inline std::string Footer(std::string_view text = "F") {
  // The footer is padded with spaces to 200 bytes: "F" is followed by 199 spaces.
  return std::string(text) + std::string(200 - text.size(), ' ');
}

// A whole run in a temporary app_dir over scripted answers; nothing really waits.
class RunFixture : public ::testing::Test {
 protected:
  // pump takes &clock, and clock is declared before pump, so it is built first.
  RunFixture() : pump(&clock), fetcher() {
    WriteBoard(u"");
    dir.Write("test.out", SjisLines(kOutputFile));
    // The output path below points into out/, so the folder must exist before any run.
    std::filesystem::create_directories(dir.path() / "out");
    where.app_dir = dir.dir();
    where.history_path = dir.dir() + u"record.dat";
    form.url1 = u"http://board.test/read?mid=";
    form.from = u"1";
    form.to = u"3";
    form.maxmsg = false;
    form.topictofilename = false;
    form.outfile = OutDir() + u"log.txt";
    form.timeout = u"15";
    form.retry = u"2";
    form.error = 1;
    form.devidecnt = u"1000";
    form.devidefilesize = u"1000";
    form.board = {u"test.bbs", u"Test board", u"http://board.test/", u"", u"mid", u"1"};
    form.output = {u"test.out", u"Text", u"txt"};
    // The pump and fetch hooks capture this, so they read the form's status at the moment they
    // run.
    pump.on_pump = [this] { statuses.push_back(form.status); };
    // Every request takes a second and sees the status line of its moment.
    fetcher.on_fetch = [this](const std::u16string& url) {
      // This one-second step is what gives the progress estimates and the elapsed times a fixed
      // value.
      clock.Advance(std::chrono::seconds(1));
      fetch_statuses.push_back(form.status);
      if (during_fetch) during_fetch(url);
    };
  }

  // The test board with more [basic] keys.
  void WriteBoard(std::u16string_view extra_basic) {
    std::u16string text(kBoardFile);
    // The extra keys go right before [item1], which puts them at the end of [basic].
    text.insert(text.find(u"[item1]"), extra_basic);
    dir.Write("test.bbs", SjisLines(text));
  }
  std::u16string OutDir() const { return dir.dir() + u"out/"; }
  static std::u16string Url(long long n) {
    // Matches form.url1 with the number unpadded, as the board sets no digit count.
    return u"http://board.test/read?mid=" + U16(std::to_string(n));
  }
  // Every message n of from..to answers with body "body n" and title "Topic".
  void ServeRange(long long first, long long last, std::string_view newest = "") {
    for (long long n = first; n <= last; ++n)
      fetcher.Script(Url(n), {Data(Page("Topic", "body " + std::to_string(n), newest))});
  }
  RunSummary Run() {
    // A new host is built from the fixture's members on each call, and results_shown counts the
    // calls of its results callback.
    RunHost host{dialogs, pump, clock, shell, fetcher, [this] { ++results_shown; }, {}};
    return HarvestRun(form, history, where, host);
  }
  std::string Out(std::string_view name) const {
    return dir.Read(std::string("out/") + std::string(name));
  }
  // The boxes shown (beeps left out), as their texts.
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : dialogs.Boxes()) texts.push_back(box.text);
    return texts;
  }
  // Only lines closed by CR LF are returned; a trailing piece without one is dropped and fails the
  // check below.
  std::vector<std::string> RecordLines() const {
    std::string bytes = dir.Read("record.dat");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "record.dat ends without CR LF";
    return lines;
  }

  TempDir dir;
  FakeClock clock;
  FakeEventPump pump;
  RecordingDialogs dialogs;
  RecordingShell shell;
  ScriptedFetcher fetcher;
  HistoryStore history;
  AppLocation where;
  MainSettings form;
  std::vector<std::u16string> statuses;        // the status line at every pump
  std::vector<std::u16string> fetch_statuses;  // the status line at every request
  // When empty it is skipped; a test sets it to act in the middle of a request.
  std::function<void(const std::u16string&)> during_fetch;
  int results_shown = 0;
};

}  // namespace threadminder::testing
