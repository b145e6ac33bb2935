// Answers that ask the client to slow down (429 / 503 with Retry-After) or say the message is
// gone (404 / 410), the board's own User-Agent, and the HTTPS trust taken from the environment.
#include "harvest/polite_fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "harvest/curl_http_fetcher.h"
#include "harvest/run_fixture.h"

namespace threadminder {
namespace {

using testing::Data;
using testing::Page;

// An answer scripted without Retry-After leaves the wait to the board's retrysec, as the third
// busy answer below shows.
FetchOutcome Answer(std::string body, long status, std::string retry_after = "") {
  return FetchData{std::move(body), status, std::move(retry_after)};
}

// Status and box texts carry more than the part checked, so a substring match is used.
bool AnyContains(const std::vector<std::u16string>& texts, std::u16string_view part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::u16string& t) { return t.find(part) != t.npos; });
}

// The date forms accepted are the three HTTP date formats, and the zone must be GMT. Against kNow,
// 08:50:07 is 30 s ahead and a past date gives 0. Only whole non-negative seconds are read, with
// spaces trimmed, and anything above 300, even a number too large for any integer, is capped at
// 300.
TEST(RetryAfterSeconds, SecondsOrHttpDateCappedAtFiveMinutes) {
  // 1994-11-06 08:49:37 UTC
  constexpr std::int64_t kNow = 784111777;
  struct {
    const char* header;
    std::optional<double> seconds;
  } cases[] = {
      {"30", 30},
      {" 7 ", 7},
      {"0", 0},
      {"300", 300},
      {"301", 300},
      {"99999999999999999999", 300},
      {"Sun, 06 Nov 1994 08:50:07 GMT", 30},
      {"Sunday, 06-Nov-94 08:51:37 GMT", 120},
      {"Sun Nov  6 08:49:47 1994", 10},
      {"Sun, 06 Nov 1994 08:49:00 GMT", 0},  // already past
      {"Mon, 07 Nov 1994 08:49:37 GMT", 300},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 32 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 8:49:37 GMT", std::nullopt},
      {"-5", std::nullopt},
      {"1.5", std::nullopt},
      {"soon", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RetryAfterSeconds(c.header, kNow), c.seconds) << c.header;
  }
}

// For the file, CURL_CA_BUNDLE wins over SSL_CERT_FILE. SSL_CERT_DIR gives the folder, and a
// variable set to empty counts as unset.
TEST(ChooseCaLocation, TakesTheEnvironmentsBundleAndFolder) {
  struct {
    std::map<std::string, std::string> env;
    std::string file, dir;
  } cases[] = {
      {{}, "", ""},
      {{{"SSL_CERT_FILE", "/p/ca.pem"}}, "/p/ca.pem", ""},
      {{{"SSL_CERT_DIR", "/p/certs"}}, "", "/p/certs"},
      {{{"CURL_CA_BUNDLE", "/c.pem"}, {"SSL_CERT_FILE", "/s.pem"}}, "/c.pem", ""},
      {{{"CURL_CA_BUNDLE", ""}, {"SSL_CERT_FILE", "/s.pem"}, {"SSL_CERT_DIR", "/d"}},
       "/s.pem",
       "/d"},
      {{{"SSL_CERT_FILE", ""}, {"SSL_CERT_DIR", ""}}, "", ""},
  };
  for (const auto& c : cases) {
    // The lookup answers from the case's map and gives nullptr for an absent name, as getenv does.
    const CaLocation got = ChooseCaLocation([&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(got.file, c.file);
    EXPECT_EQ(got.dir, c.dir);
  }
}

class PoliteFetch : public testing::RunFixture {};

// One request each for messages 1 and 3, but message 2 gets three busy answers before its page.
// The waits are 30 s, then 1000 capped to 300, then retrysec 3, so 333 s in all.
TEST_F(PoliteFetch, BusyAnswersAreWaitedOutAsTheyAskThenFetchedAgain) {
  ServeRange(1, 3);
  fetcher.Script(Url(2), {Answer("busy", 429, "30"), Answer("busy", 503, "1000"),
                          Answer("busy", 503), Data(Page("Topic", "body 2"))});
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Completed);
  EXPECT_EQ(summary.busy_answers, 3);
  EXPECT_EQ(fetcher.RequestsOf(Url(2)), 4);
  // 30 s, then the 300 s cap, then the board's retrysec of 3 s.
  EXPECT_EQ(pump.slept, std::chrono::seconds(333));
  EXPECT_TRUE(
      AnyContains(statuses, u"msg( 2 ) 取得中 - サーバビジー(HTTP 429) 30秒後に再試行(1/10)"));
  EXPECT_TRUE(AnyContains(statuses, u"サーバビジー(HTTP 503) 300秒後に再試行(2/10)"));
  EXPECT_TRUE(AnyContains(statuses, u"サーバビジー(HTTP 503) 3秒後に再試行(3/10)"));
  EXPECT_EQ(Out("log.txt"), "H\r\n1:body 1\r\n2:body 2\r\n3:body 3\r\n" + testing::Footer());
}

// on_pump runs at each pump of the wait. Once 5 s have been slept it sets cancel, so the 300 s
// wait must end within about one pump step, with no second request.
TEST_F(PoliteFetch, CancelEndsTheWaitAtOnce) {
  ServeRange(1, 3);
  fetcher.Script(Url(2), {Answer("busy", 503, "300")});
  pump.on_pump = [this] {
    if (pump.slept >= std::chrono::seconds(5)) pump.cancel = true;
  };
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Stopped);
  EXPECT_LE(pump.slept, std::chrono::seconds(6));
  EXPECT_EQ(fetcher.RequestsOf(Url(2)), 1);
  // Message 1 was the last one finished, so the box reports MSG:1.
  EXPECT_TRUE(AnyContains(Texts(), u"処理を中断します。MSG:1まで処理しました。"));
}

// One scripted answer serves every request, so message 2 stays busy: kBusyAnswerLimit waits of 2
// s, one more request, and then the dialog, whose Abort answer ends the run as Aborted.
TEST_F(PoliteFetch, AServerBusyForEverGoesToTheErrorDialog) {
  ServeRange(1, 3);
  fetcher.Script(Url(2), {Answer("busy", 503, "2")});
  form.error = 0;  // ask
  dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Abort};
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Aborted);
  EXPECT_EQ(fetcher.RequestsOf(Url(2)), kBusyAnswerLimit + 1);
  EXPECT_EQ(pump.slept, std::chrono::seconds(2 * kBusyAnswerLimit));
  EXPECT_TRUE(
      AnyContains(Texts(), u"サーバビジー(HTTP 503)が10回続いたためデータを取得できませんでした"));
}

// Only 1..3 are fetched, since the fixture's form.to is 3. The 404 and 410 pages count as messages
// without items and as missing pages, not as busy answers, and are not requested again.
TEST_F(PoliteFetch, MissingAndGonePagesArePagesWithoutItemsAndCounted) {
  ServeRange(1, 4);
  fetcher.Script(Url(2), {Answer("<html>Not Found</html>", 404)});
  fetcher.Script(Url(3), {Answer("<html>Gone</html>", 410)});
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Completed);
  EXPECT_EQ(summary.messages_handled, 3);
  EXPECT_EQ(summary.messages_without_items, 2);
  EXPECT_EQ(summary.missing_pages, 2);
  EXPECT_EQ(summary.busy_answers, 0);
  EXPECT_EQ(fetcher.RequestsOf(Url(2)), 1);
}

// The fetcher records each User-Agent it is given. The first run sets the board's value and then
// "" again, and a run of a board without the key gives "" both times.
TEST_F(PoliteFetch, TheBoardsUserAgentHoldsForItsRunOnly) {
  ServeRange(1, 3);
  WriteBoard(u"useragent=ExampleReader/2.1 (+mailto:me@example.org)\n");
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(fetcher.user_agents,
            (std::vector<std::u16string>{u"ExampleReader/2.1 (+mailto:me@example.org)", u""}));
  WriteBoard(u"");
  fetcher.user_agents.clear();
  form.from = u"1";
  form.to = u"1";
  form.outfile = OutDir() + u"second.txt";
  EXPECT_EQ(Run().result, RunResult::Completed);
  EXPECT_EQ(fetcher.user_agents, (std::vector<std::u16string>{u"", u""}));
}

}  // namespace
}  // namespace threadminder
