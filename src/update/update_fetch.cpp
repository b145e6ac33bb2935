/*
 * Fetches and parses the site's version file with two separate retry counters. Time-outs are
 * retried up to the form's retry count. Answers of unusable size are retried up to
 * kVersionRetryLimit, with a two-second pause. Other failures go to the run-error dialog. Failures
 * that end the check are shown through Fail, which also clears the status line.
 */
#include "update/update_fetch.h"

#include <chrono>
#include <string>
#include <variant>

#include "core/app_info.h"
#include "harvest/page_fetch.h"
#include "harvest/run_errors.h"
#include "text/cp932.h"
#include "text/number.h"
#include "update/site_request.h"
#include "update/version_file.h"

namespace threadminder {
namespace {

constexpr char16_t kFetchingStatus[] = u"バージョン情報取得中";
constexpr auto kUnusableAnswerPause = std::chrono::milliseconds(2000);

// Always returns false, so callers can return its result directly.
bool Fail(UpdateContext& context, std::u16string_view text) {
  context.dialogs.ShowMessage(kAppName, DialogIcon::Error, text);
  // A status left standing would claim the check is still under way.
  context.form.status.clear();
  return false;
}

// The negated comparison `!(timeout > 0)` also refuses a NaN time-out.
bool CheckNetworkFields(const MainSettings& form, Dialogs& dialogs) {
  auto refuse = [&dialogs](std::u16string_view text) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error, text);
    return false;
  };
  if (form.timeout.empty()) return refuse(u"タイムアウト値を設定してください");
  const double timeout = ReadNumber(form.timeout);
  if (!(timeout > 0) || timeout > 300) {
    return refuse(u"正しいタイムアウト値（1～300）を設定してください");
  }
  const double retry = ReadNumber(form.retry);
  if (retry < 0 || retry > 1000) return refuse(u"正しいリトライ回数（0～1000）を設定してください");
  return true;
}

// The pump runs after each status change so the front end shows the new text straight away.
void ShowStatus(UpdateContext& context, std::u16string text) {
  context.form.status = std::move(text);
  context.pump.PumpEvents();
}

}  // namespace

bool FetchUpdateList(UpdateList& list, UpdateContext& context) {
  MainSettings& form = context.form;
  if (!CheckNetworkFields(form, context.dialogs)) return false;
  if (!ApplyNetworkSettings(form, context.fetcher, context.dialogs)) return false;

  ShowStatus(context, kFetchingStatus);
  const std::u16string url = context.update_dir + u"version";
  const double retry_limit = ReadNumber(form.retry);
  int unusable = 0;
  int timeouts = 0;
  std::string bytes;
  for (;;) {
    FetchOutcome outcome = CheckSiteAnswer(context.fetcher.Fetch(url));
    // Time-outs are retried with only the status line counting them, until there are more than
    // retry_limit or Cancel is requested. With a retry of 2, the third time-out falls through to
    // the dialog. The counter is never reset, so after that every time-out goes to the dialog.
    if (std::holds_alternative<FetchTimedOut>(outcome)) {
      ++timeouts;
      if (timeouts <= retry_limit && !context.pump.CancelRequested()) {
        ShowStatus(context, std::u16string(kFetchingStatus) + u" - リトライ(" +
                                FormatNumber(timeouts) + u"/" + FormatNumber(retry_limit) + u")");
        continue;
      }
    }
    // Cancel is checked after every request, whether it was answered or not.
    if (context.pump.CancelRequested()) return Fail(context, u"処理を中断します。");

    if (auto* data = std::get_if<FetchData>(&outcome)) {
      bytes = std::move(data->bytes);
    } else {
      const auto* failed = std::get_if<FetchFailed>(&outcome);
      const std::u16string text = failed != nullptr ? failed->text : kSiteTimedOutText;
      const ErrorChoice choice = AskOnRunError(context.dialogs, text);
      if (choice == ErrorChoice::Retry) continue;
      if (choice == ErrorChoice::Abort) {
        form.status.clear();
        return false;
      }
      // Ignore goes on to the next step with no answer, which counts as an unusable one.
      bytes.clear();
    }

    // Each unusable answer counts, including the empty one after an Ignore. With a limit of 10,
    // the eleventh unusable answer ends the check.
    if (IsUsableSiteAnswer(bytes)) break;
    ++unusable;
    if (unusable > kVersionRetryLimit) return Fail(context, kReceiveErrorMessage);
    ShowStatus(context, std::u16string(kFetchingStatus) + u" - 原因不明のエラーにより再試行(" +
                            FormatNumber(unusable) + u"/" + FormatNumber(kVersionRetryLimit) +
                            u")");
    context.pump.Sleep(kUnusableAnswerPause);
  }

  // The list takes the parsed records before the malformed test, so on that failure it holds
  // whatever was parsed.
  list.clear();
  VersionFile parsed = ParseVersionFile(DecodeSjis(bytes));
  list = std::move(parsed.entries);
  if (parsed.malformed) {
    return Fail(context,
                u"取得データが不正です\r\n"
                u"再度実行しても同じエラーが出る場合は、サポート掲示板で問い合わせてください");
  }
  // A file with no records gets its own message, separate from a malformed one.
  if (list.empty()) {
    return Fail(context,
                u"処理対象データ無し\r\n"
                u"サーバ側のバージョン確認ファイルが壊れている可能性があります");
  }
  return true;
}

}  // namespace threadminder
