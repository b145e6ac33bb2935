/*
 * Builds a message's URL, decodes its page and sets up the HTTP client, then fetches the current
 * message's page through FetchPolitely, which has already waited out busy answers.
 * FetchMessagePage applies three retry rules in one loop: time-outs are counted in
 * run.timeout_retries against the form's retry setting; unusable answers (too short or too long)
 * are asked again after a two-second pumped pause; failed requests go to the run's error dialog.
 * Cancel is checked after every request.
 */
#include "harvest/page_fetch.h"

#include <algorithm>
#include <variant>

#include "core/app_info.h"
#include "harvest/extraction.h"
#include "harvest/polite_fetch.h"
#include "harvest/run_errors.h"
#include "text/japanese_convert.h"
#include "text/number.h"
#include "text/page_charset.h"
#include "text/search.h"

namespace threadminder {
namespace {

// The client's text for a time-out that used up the retries.
constexpr char16_t kTimedOutText[] = u"サーバからの応答がタイムアウトしました";

// The trailing " - " marks a retry status; ProgressLineNumber declines any status that contains it
// after the head.
std::u16string StatusHead(long long msg_no) {
  return u"msg( " + NumberText(static_cast<double>(msg_no)) + u" ) 取得中 - ";
}

void ShowGiveUp(Dialogs& dialogs) {
  dialogs.ShowMessage(kAppName, DialogIcon::Error,
                      u"原因不明のエラーが発生したためデータの取得に失敗しました\r\n"
                      u"ネットワークに接続されていない、もしくは切断された可能性があります\r\n"
                      u"プロキシを使用している場合はプロキシの設定を見なおしてください\r\n"
                      u"何度も同じエラーが出る場合は、アプリケーションを再起動してみてください");
}

// An answer of 0 or 1 byte counts as empty, and kMaxPageBytes itself is still usable.
bool Usable(const std::string& bytes) { return bytes.size() >= 2 && bytes.size() <= kMaxPageBytes; }

}  // namespace

std::u16string MessageUrl(std::u16string_view url1, long long msg_no, int msg_keta,
                          std::u16string_view url2) {
  std::u16string url(url1);
  // For example msg_no 7 with msg_keta 3 gives url1 + "007" + url2.
  url += FormatPadded(msg_no, msg_keta);
  url += url2;
  return url;
}

std::u16string DecodeBoardPage(const BoardDefinition& board, std::string_view bytes,
                               std::string_view content_type) {
  // content_type matters only when the board names a charset; the charchange path does not look at
  // it.
  if (board.charset) return DecodePageAs(bytes, *board.charset, content_type);
  // The decoder leaves out what the page's preparation removes next, saving it a pass of moves.
  return DecodePage(bytes, board.charchange, PreparationDropsLineBreaksOnly(board));
}

bool ApplyNetworkSettings(const MainSettings& form, HttpFetcher& fetcher, Dialogs& dialogs) {
  if (form.proxy == 2) {
    if (form.ip.empty()) {
      dialogs.ShowMessage(kAppName, DialogIcon::Error,
                          u"プロキシサーバのIPアドレスを設定してください");
      return false;
    }
    if (form.port.empty()) {
      dialogs.ShowMessage(kAppName, DialogIcon::Error, u"プロキシサーバのポートを設定してください");
      return false;
    }
    // Spaces around the address and the port are trimmed before they are joined as address:port.
    fetcher.SetProxy(std::u16string(TrimSpaces(form.ip)) + u":" +
                     std::u16string(TrimSpaces(form.port)));
    fetcher.SetAccessMode(ProxyMode::NamedProxy);
  } else {
    // proxy 1 is a direct connection and any value other than 1 or 2 is the system default. The
    // time-out below is rounded to whole seconds, so "0.4" gives 0 and then 1.
    fetcher.SetAccessMode(form.proxy == 1 ? ProxyMode::Direct : ProxyMode::SystemDefault);
  }
  // A fraction below one second still means a time-out, never "wait for ever".
  fetcher.SetTimeoutSeconds(std::max(1, RoundToWhole<std::int32_t>(ReadNumber(form.timeout))));
  return true;
}

PageFetch FetchMessagePage(RunContext& context) {
  HarvestRunState& run = context.run;
  MainSettings& form = context.form;
  EventPump& pump = context.host.pump;
  const std::u16string url = MessageUrl(form.url1, run.msg_no, run.board.msg_keta, form.url2);
  // Local to this call. run.timeout_retries, by contrast, lives in the run and is not reset here;
  // FetchPolitely resets it after a busy wait.
  int empty_retries = 0;
  for (;;) {
    FetchOutcome outcome = FetchPolitely(context, url);
    if (std::holds_alternative<FetchTimedOut>(outcome)) {
      ++run.timeout_retries;
      double retry_limit = ReadNumber(form.retry);
      // With retry "3", time-outs 1 to 3 are retried with the count in the status line, and the
      // fourth falls through to the error dialog.
      if (run.timeout_retries <= retry_limit) {
        form.status = StatusHead(run.msg_no) + u"リトライ(" + NumberText(run.timeout_retries) +
                      u"/" + NumberText(retry_limit) + u")";
        if (pump.CancelRequested()) return {PageFetch::Result::Cancelled, {}};
        continue;
      }
    }
    if (pump.CancelRequested()) return {PageFetch::Result::Cancelled, {}};

    if (auto* data = std::get_if<FetchData>(&outcome)) {
      if (Usable(data->bytes)) {
        return {PageFetch::Result::Page, std::move(data->bytes), std::move(data->content_type)};
      }
      // The give-up comes on the eleventh unusable answer in a row: answers 1 to 10 each raise
      // empty_retries and pause two seconds.
      if (empty_retries >= kEmptyRetryLimit) {
        ShowGiveUp(context.host.dialogs);
        return {PageFetch::Result::GaveUp, {}};
      }
      ++empty_retries;
      form.status = StatusHead(run.msg_no) + u"原因不明のエラーにより再試行(" +
                    NumberText(empty_retries) + u"/" + NumberText(kEmptyRetryLimit) + u")";
      PumpAndSleep(context, 2.0);
      continue;
    }

    const auto* failed = std::get_if<FetchFailed>(&outcome);
    // A time-out past the retry limit has no text of its own, so the dialog shows the client's
    // fixed time-out text.
    std::u16string text = failed != nullptr ? failed->text : std::u16string(kTimedOutText);
    switch (AskOnRunError(context.host.dialogs, text)) {
      case ErrorChoice::Retry:
        continue;
      case ErrorChoice::Ignore:
        // The message goes on without a page rather than with the previous one.
        return {PageFetch::Result::Page, {}};
      case ErrorChoice::Abort:
        return {PageFetch::Result::Aborted, {}};
    }
  }
}

}  // namespace threadminder
