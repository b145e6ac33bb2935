/*
 * Exercises FetchUpdateList, which checks the form's timeout, retry and proxy values, requests the
 * version file under kSite and replaces the UpdateList with the parsed records. The fixture's
 * scripted fetcher answers each request in turn, and RecordingDialogs supplies Abort/Retry/Ignore
 * choices from a queue. The fake pump counts pauses and records each change of the status line.
 * The tests pin down three retry paths: unusable answers pause and retry up to ten times,
 * time-outs retry up to the retry setting, and failures and error pages ask the user. They also
 * cover cancelling and the messages for bad or empty version files.
 */
#include "update/update_fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "update_fixture.h"

namespace threadminder {
namespace {

using testing::Data;
using testing::Failed;
using testing::RecordingDialogs;
using testing::Sjis;
using testing::TimedOut;
using testing::UpdateFixture;

constexpr char16_t kVersionUrl[] = u"http://site.test/tmind/version";
constexpr char16_t kFetching[] = u"バージョン情報取得中";
constexpr char16_t kCancelled[] = u"処理を中断します。";
constexpr char16_t kTimedOutText[] = u"サーバからの応答がタイムアウトしました";
// Two well-formed records, one board and one output, so a successful fetch leaves two entries.
const std::string kGoodVersion = Sjis(u"a.bbs,板,2\nb.out,出力,3\n");

// Status text for the nth of the ten retries after an unusable answer, e.g. n = 3 gives the (3/10)
// suffix.
std::u16string UnusableRetry(int n) {
  return u"バージョン情報取得中 - 原因不明のエラーにより再試行(" + FromUtf8(std::to_string(n)) +
         u"/10)";
}

TEST(FetchUpdateList, RefusesBadNetworkSettingsBeforeAnyRequest) {
  struct {
    std::u16string timeout, retry;
    int proxy;
    std::u16string message;
  } cases[] = {
      {u"", u"3", 0, u"タイムアウト値を設定してください"},
      {u"0", u"3", 0, u"正しいタイムアウト値（1～300）を設定してください"},
      {u"abc", u"3", 0, u"正しいタイムアウト値（1～300）を設定してください"},
      {u"300.5", u"3", 0, u"正しいタイムアウト値（1～300）を設定してください"},
      {u"15", u"-1", 0, u"正しいリトライ回数（0～1000）を設定してください"},
      {u"15", u"1001", 0, u"正しいリトライ回数（0～1000）を設定してください"},
      // The proxy's own check, from ApplyNetworkSettings.
      {u"15", u"3", 2, u"プロキシサーバのIPアドレスを設定してください"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.message));
    UpdateFixture f;
    f.form.timeout = c.timeout;
    f.form.retry = c.retry;
    f.form.proxy = c.proxy;
    UpdateList list(1);
    UpdateContext context = f.Context();
    // Each refusal happens before the fetcher is called, so requests stays empty and a single
    // error box, titled with the application name, explains the bad value.
    EXPECT_FALSE(FetchUpdateList(list, context));
    EXPECT_TRUE(f.fetcher.requests.empty());
    ASSERT_EQ(f.dialogs.Boxes().size(), 1u);
    EXPECT_EQ(f.dialogs.Boxes()[0].text, c.message);
    EXPECT_EQ(f.dialogs.Boxes()[0].icon, DialogIcon::Error);
    EXPECT_EQ(f.dialogs.Boxes()[0].title, u"Threadminder");
  }
}

TEST(FetchUpdateList, ReadsTheVersionFileOfTheUpdateDirectory) {
  UpdateFixture f;
  f.form.timeout = u"20";
  f.fetcher.Script(kVersionUrl, {Data(kGoodVersion)});
  UpdateList list(3);  // the previous check's entries go
  UpdateContext context = f.Context();
  ASSERT_TRUE(FetchUpdateList(list, context));
  EXPECT_EQ(f.fetcher.requests, std::vector<std::u16string>{kVersionUrl});
  // The timeout field's text reaches the fetcher as whole seconds.
  EXPECT_EQ(f.fetcher.timeout_seconds, 20);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].file, u"a.bbs");
  EXPECT_EQ(list[1].note, u"出力");
  EXPECT_TRUE(f.dialogs.shown.empty());
  // A first answer that parses leaves a single status entry and no pause.
  EXPECT_EQ(f.statuses, std::vector<std::u16string>{kFetching});
  EXPECT_EQ(f.pump.sleeps, 0);
}

// Unusable answers: fewer than 2 or more than 2,000,001 bytes, or nothing after an Ignore.
TEST(FetchUpdateList, RetriesUnusableAnswersTenTimesWithAPause) {
  // One byte past the 2,000,001-byte limit, so it counts as unusable.
  const std::string oversized(2'000'002, 'x');
  struct {
    const char* why;
    std::vector<FetchOutcome> answers;
    bool ok;
    int sleeps;
  } cases[] = {
      {"one byte, then a good file", {Data("x"), Data(kGoodVersion)}, true, 1},
      {"oversized, then a good file", {Data(oversized), Data(kGoodVersion)}, true, 1},
      {"ten empty answers, then a good file",
       {Data(""), Data(""), Data(""), Data(""), Data(""), Data(""), Data(""), Data(""), Data(""),
        Data(""), Data(kGoodVersion)},
       true,
       10},
      {"eleven empty answers", {Data("")}, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    UpdateFixture f;
    f.fetcher.Script(kVersionUrl, c.answers);
    UpdateList list;
    UpdateContext context = f.Context();
    // In the last case the single scripted empty answer serves all eleven requests. After the
    // tenth retry the receive-error box is shown instead of an eleventh pause.
    EXPECT_EQ(FetchUpdateList(list, context), c.ok);
    EXPECT_EQ(f.pump.sleeps, c.sleeps);
    // Each retry pauses 2000 ms, e.g. ten retries sleep 20000 ms in all and make 11 requests.
    EXPECT_EQ(f.pump.slept, std::chrono::milliseconds(2000) * c.sleeps);
    EXPECT_EQ(f.fetcher.requests.size(), static_cast<std::size_t>(c.sleeps + 1));
    std::vector<std::u16string> statuses = {kFetching};
    // The pump records the status only when it changes, so the expected list is the fetching text
    // followed by one retry status per pause.
    for (int n = 1; n <= c.sleeps; ++n) statuses.push_back(UnusableRetry(n));
    EXPECT_EQ(f.statuses, statuses);
    if (c.ok) {
      EXPECT_TRUE(f.dialogs.shown.empty());
    } else {
      ASSERT_EQ(f.dialogs.Boxes().size(), 1u);
      EXPECT_EQ(f.dialogs.Boxes()[0].text, kReceiveErrorMessage);
      // A failed fetch leaves the status line empty.
      EXPECT_EQ(f.form.status, u"");
    }
  }
}

TEST(FetchUpdateList, RetriesTimeOutsUpToTheRetrySetting) {
  struct {
    std::u16string retry;
    std::vector<FetchOutcome> answers;
    std::vector<AbortRetryIgnore> choices;
    bool ok;
    std::size_t requests;
    std::vector<std::u16string> statuses;
    int error_boxes;
  } cases[] = {
      {u"2",
       {TimedOut(), TimedOut(), Data(kGoodVersion)},
       {},
       true,
       3,
       {kFetching, u"バージョン情報取得中 - リトライ(1/2)",
        u"バージョン情報取得中 - リトライ(2/2)"},
       0},
      // Retry 0: the first time-out goes straight to the error dialog.
      {u"0", {TimedOut()}, {AbortRetryIgnore::Abort}, false, 1, {kFetching}, 1},
      {u"1",
       {TimedOut(), TimedOut()},
       {AbortRetryIgnore::Abort},
       false,
       2,
       {kFetching, u"バージョン情報取得中 - リトライ(1/1)"},
       1},
      // Retry in the dialog repeats the request; the count goes on, so the next time-out asks
      // again.
      {u"0",
       {TimedOut(), TimedOut(), Data(kGoodVersion)},
       {AbortRetryIgnore::Retry, AbortRetryIgnore::Retry},
       true,
       3,
       {kFetching},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.retry) + " " + std::to_string(c.requests));
    UpdateFixture f;
    f.form.retry = c.retry;
    f.fetcher.Script(kVersionUrl, c.answers);
    // The queued dialog answers are used in order, one per error box.
    f.dialogs.abort_retry_ignore_answers.assign(c.choices.begin(), c.choices.end());
    UpdateList list;
    UpdateContext context = f.Context();
    // With retry "2", two time-outs are retried without a dialog before the third request
    // succeeds. With "0" the first time-out raises the dialog at once, and with "1" the second one
    // does.
    EXPECT_EQ(FetchUpdateList(list, context), c.ok);
    EXPECT_EQ(f.fetcher.requests.size(), c.requests);
    // Retries chosen in the dialog add no retry status, unlike the automatic ones counted against
    // the setting.
    EXPECT_EQ(f.statuses, c.statuses);
    const auto boxes = f.dialogs.Boxes();
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(c.error_boxes));
    for (const auto& box : boxes) {
      EXPECT_EQ(box.kind, RecordingDialogs::Kind::AbortRetryIgnore);
      EXPECT_EQ(box.title, u"エラー");
      EXPECT_EQ(box.text, kTimedOutText);
    }
    // The fetch beeps once for each error dialog.
    EXPECT_EQ(f.dialogs.beeps, c.error_boxes);
    // Time-outs are retried without the 2-second pause used for unusable answers.
    EXPECT_EQ(f.pump.sleeps, 0);
    if (!c.ok) {
      EXPECT_EQ(f.form.status, u"");
    }
  }
}

TEST(FetchUpdateList, FailedRequestsAndErrorPagesGoToTheErrorDialog) {
  // An HTTP error status turns the page into a failure whose dialog text names the status code,
  // e.g. 404.
  const FetchOutcome not_found = FetchData{"<html>Not Found</html>", 404};
  const FetchOutcome unavailable = FetchData{"<html>busy</html>", 503};
  struct {
    const char* why;
    std::vector<FetchOutcome> answers;
    AbortRetryIgnore choice;
    bool ok;
    std::size_t requests;
    std::u16string error_text;
    int sleeps;
  } cases[] = {
      {"refused, Abort",
       {Failed(u"Connection refused")},
       AbortRetryIgnore::Abort,
       false,
       1,
       u"Connection refused",
       0},
      {"refused, Retry",
       {Failed(u"Connection refused"), Data(kGoodVersion)},
       AbortRetryIgnore::Retry,
       true,
       2,
       u"Connection refused",
       0},
      // Ignore goes on without an answer: an unusable one, retried after the pause.
      {"refused, Ignore",
       {Failed(u"Connection refused"), Data(kGoodVersion)},
       AbortRetryIgnore::Ignore,
       true,
       2,
       u"Connection refused",
       1},
      {"404 page",
       {not_found},
       AbortRetryIgnore::Abort,
       false,
       1,
       u"The requested URL returned error: 404",
       0},
      {"503 page, Retry",
       {unavailable, Data(kGoodVersion)},
       AbortRetryIgnore::Retry,
       true,
       2,
       u"The requested URL returned error: 503",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    UpdateFixture f;
    f.fetcher.Script(kVersionUrl, c.answers);
    f.dialogs.abort_retry_ignore_answers = {c.choice};
    UpdateList list;
    UpdateContext context = f.Context();
    // Abort ends the fetch and Retry repeats the request at once. Ignore carries on as if the
    // answer were unusable, so it costs one pause before the next request.
    EXPECT_EQ(FetchUpdateList(list, context), c.ok);
    EXPECT_EQ(f.fetcher.requests.size(), c.requests);
    ASSERT_GE(f.dialogs.Boxes().size(), 1u);
    EXPECT_EQ(f.dialogs.Boxes()[0].kind, RecordingDialogs::Kind::AbortRetryIgnore);
    EXPECT_EQ(f.dialogs.Boxes()[0].title, u"エラー");
    EXPECT_EQ(f.dialogs.Boxes()[0].text, c.error_text);
    // Only one dialog appears, because each case either ends on Abort or gets a good second
    // answer.
    EXPECT_EQ(f.dialogs.Boxes().size(), 1u);
    EXPECT_EQ(f.pump.sleeps, c.sleeps);
    // Success leaves the two records of kGoodVersion, and failure leaves the list empty.
    EXPECT_EQ(list.size(), c.ok ? 2u : 0u);
    if (!c.ok) {
      EXPECT_EQ(f.form.status, u"");
    }
  }
}

TEST(FetchUpdateList, CancelEndsTheCheckAfterTheRequest) {
  struct {
    const char* why;
    std::u16string retry;
    std::vector<FetchOutcome> answers;
  } cases[] = {
      {"during a good answer", u"3", {Data(kGoodVersion)}},
      {"during a time-out that would be retried", u"3", {TimedOut()}},
      {"during a failed request", u"3", {Failed(u"Connection reset")}},
      {"during an unusable answer", u"3", {Data("")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    UpdateFixture f;
    f.form.retry = c.retry;
    f.fetcher.Script(kVersionUrl, c.answers);
    // 中断 pressed while the request is under way.
    f.fetcher.on_fetch = [&f](const std::u16string&) { f.pump.cancel = true; };
    UpdateList list;
    UpdateContext context = f.Context();
    // Whatever the answer, the cancel flag set during the first request ends the fetch. No retry,
    // time-out dialog or pause follows, and the only box is the cancel message.
    EXPECT_FALSE(FetchUpdateList(list, context));
    EXPECT_EQ(f.fetcher.requests.size(), 1u);
    ASSERT_EQ(f.dialogs.Boxes().size(), 1u);
    EXPECT_EQ(f.dialogs.Boxes()[0].text, kCancelled);
    EXPECT_EQ(f.dialogs.Boxes()[0].icon, DialogIcon::Error);
    EXPECT_EQ(f.form.status, u"");
    // A cancelled fetch leaves the list empty even when a good answer arrived.
    EXPECT_TRUE(list.empty());
  }
}

TEST(FetchUpdateList, TellsWhyAVersionFileGivesNothing) {
  // Shown when a record has an empty note or version, or lacks its version field.
  const std::u16string malformed =
      u"取得データが不正です\r\n"
      u"再度実行しても同じエラーが出る場合は、サポート掲示板で問い合わせてください";
  // Shown when parsing finds no record at all, including text whose first field is empty.
  const std::u16string no_records =
      u"処理対象データ無し\r\n"
      u"サーバ側のバージョン確認ファイルが壊れている可能性があります";
  struct {
    std::u16string text;
    std::u16string message;
  } cases[] = {
      {u"a.bbs,,1\n", malformed},    {u"a.bbs,note,\n", malformed},
      {u"a.bbs,note\n", malformed},  {u"no records at all\n", no_records},
      {u",a.bbs,n,1\n", no_records},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    UpdateFixture f;
    f.fetcher.Script(kVersionUrl, {Data(Sjis(c.text))});
    UpdateList list;
    UpdateContext context = f.Context();
    // Every case fails with one error box and a cleared status line.
    EXPECT_FALSE(FetchUpdateList(list, context));
    ASSERT_EQ(f.dialogs.Boxes().size(), 1u);
    EXPECT_EQ(f.dialogs.Boxes()[0].text, c.message);
    EXPECT_EQ(f.dialogs.Boxes()[0].icon, DialogIcon::Error);
    EXPECT_EQ(f.form.status, u"");
  }
}

}  // namespace
}  // namespace threadminder
