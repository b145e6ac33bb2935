/*
 * Checks three pure helpers of a page fetch: the message URL built from a number padded to the
 * board's digit count, the form's proxy and time-out settings copied onto a fetcher with an error
 * box for a missing proxy field, and the status line that shows the remaining time. Each test runs
 * one table of cases through the helper and compares the result exactly.
 */
#include "harvest/page_fetch.h"

#include <gtest/gtest.h>

#include "harvest/progress_line.h"
#include "harvest/scripted_fetcher.h"
#include "support/recording_dialogs.h"

namespace threadminder {
namespace {

using testing::RecordingDialogs;
using testing::ScriptedFetcher;

// The digit count pads but never cuts: 1234 with 3 digits stays 1234, 0 digits means no padding,
// and url2 goes after the number.
TEST(MessageUrl, PadsTheNumberWithoutCuttingIt) {
  struct {
    long long number;
    int digits;
    std::u16string url2, expected;
  } cases[] = {
      {12, 0, u"", u"http://b/?mid=12"},
      {1234, 3, u"", u"http://b/?mid=1234"},
      {12, 5, u"", u"http://b/?mid=00012"},
      {7, 4, u"&r=1", u"http://b/?mid=0007&r=1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageUrl(u"http://b/?mid=", c.number, c.digits, c.url2), c.expected);
  }
}

// Proxy 0 keeps the fetcher's proxy text and uses the system default, 1 goes direct, and 2 joins
// the trimmed IP and port with ':'. The time-out rounds half to even (2.5 gives 2, 3.5 gives 4).
// The emptiness check comes before trimming: an IP of only spaces passes and gives ":80", while an
// empty one fails.
TEST(ApplyNetworkSettings, SetsModeProxyAndTimeOut) {
  struct {
    int proxy;
    std::u16string ip, port, timeout;
    bool ok;
    ProxyMode mode;
    std::u16string proxy_text;
    int seconds;
    std::u16string message;
  } cases[] = {
      {0, u"1.2.3.4", u"8080", u"15", true, ProxyMode::SystemDefault, u"old:1", 15, u""},
      {1, u"", u"", u"2.5", true, ProxyMode::Direct, u"old:1", 2, u""},
      {1, u"", u"", u"3.5", true, ProxyMode::Direct, u"old:1", 4, u""},
      {2, u" 10.0.0.1 ", u" 3128", u"300", true, ProxyMode::NamedProxy, u"10.0.0.1:3128", 300, u""},
      {2, u"  ", u"80", u"15", true, ProxyMode::NamedProxy, u":80", 15, u""},
      // Below one second is still a time-out: never 0, which would wait for ever.
      {0, u"", u"", u"0.5", true, ProxyMode::SystemDefault, u"old:1", 1, u""},
      {0, u"", u"", u"0.1", true, ProxyMode::SystemDefault, u"old:1", 1, u""},
      {2, u"", u"80", u"15", false, ProxyMode::SystemDefault, u"old:1", -1,
       u"プロキシサーバのIPアドレスを設定してください"},
      {2, u"host", u"", u"15", false, ProxyMode::SystemDefault, u"old:1", -1,
       u"プロキシサーバのポートを設定してください"},
  };
  for (const auto& c : cases) {
    // The table has no names, so the time-out text and proxy index label any failure.
    SCOPED_TRACE(::testing::PrintToString(c.timeout) + " proxy " + std::to_string(c.proxy));
    MainSettings form;
    form.proxy = c.proxy;
    form.ip = c.ip;
    form.port = c.port;
    form.timeout = c.timeout;
    ScriptedFetcher fetcher;
    fetcher.proxy = u"old:1";
    RecordingDialogs dialogs;
    EXPECT_EQ(ApplyNetworkSettings(form, fetcher, dialogs), c.ok);
    EXPECT_EQ(fetcher.mode, c.mode);
    EXPECT_EQ(fetcher.proxy, c.proxy_text);
    EXPECT_EQ(fetcher.timeout_seconds, c.seconds);
    // An empty expected message means no box at all; otherwise exactly one error box with that
    // text.
    if (c.message.empty()) {
      EXPECT_TRUE(dialogs.Boxes().empty());
    } else {
      ASSERT_EQ(dialogs.Boxes().size(), 1u);
      EXPECT_EQ(dialogs.Boxes()[0].text, c.message);
      EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
    }
  }
}

// The estimate starts once three messages of this run are done (msg_no - from_no >= 3). For
// {4,1,100,3}, three done in 3 s gives 1.0 s each, and 100 - 4 + 1 = 97 left, so 97 s, shown as
// 1分37秒. For {5,1,10,10}, 2.5 s each and 6 left gives 15 s.
TEST(ProgressLine, EstimateFromTheFourthMessage) {
  struct {
    long long msg_no, from_no;
    double to_no;
    long long elapsed;
    std::u16string expected;
  } cases[] = {
      {1, 1, 100, 0, u"msg( 1 ) 取得中"},
      {3, 1, 100, 2, u"msg( 3 ) 取得中"},
      {4, 1, 100, 3, u"msg( 4 ) 取得中  終了まで約1分37秒 (1.0秒/1件)"},
      {53, 50, 100, 3, u"msg( 53 ) 取得中  終了まで約48秒 (1.0秒/1件)"},
      {5, 1, 63, 4, u"msg( 5 ) 取得中  終了まで約59秒 (1.0秒/1件)"},
      {5, 1, 64, 4, u"msg( 5 ) 取得中  終了まで約1分0秒 (1.0秒/1件)"},
      {5, 1, 10, 10, u"msg( 5 ) 取得中  終了まで約15秒 (2.5秒/1件)"},
      // 6 left x 0.25 s = 1.5 s rounds to even.
      {5, 1, 10, 1, u"msg( 5 ) 取得中  終了まで約2秒 (0.3秒/1件)"},
      {4, 1, 4, 0, u"msg( 4 ) 取得中  終了まで約0秒 (0.0秒/1件)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressLine(c.msg_no, c.from_no, c.to_no, c.elapsed), c.expected);
  }
}

}  // namespace
}  // namespace threadminder
