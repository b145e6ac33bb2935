/*
 * Checks one history entry for newer messages without harvesting. It loads the entry's board
 * definition, applies the network settings, fetches the page of the last fetched message once,
 * runs the board's extraction on it and reads the board's newest-number item. Each early exit goes
 * through Failed, so `last` is already filled and `reason` says why. NewMessageLine then turns any
 * result, checked or not, into one line for the user.
 */
#include "harvest/new_message_check.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/board_definition.h"
#include "core/quiet_dialogs.h"
#include "harvest/extraction.h"
#include "harvest/page_fetch.h"
#include "harvest/run_validation.h"
#include "text/japanese_convert.h"
#include "text/number.h"

namespace threadminder {
namespace {

// Takes the check by value so the fields set so far, such as `last`, stay in the returned result.
NewMessageCheck Failed(NewMessageCheck check, NewMessageCheck::Outcome outcome,
                       std::u16string reason) {
  check.outcome = outcome;
  check.reason = std::move(reason);
  return check;
}

}  // namespace

NewMessageCheck CheckForNewMessages(const HistoryEntry& entry, std::u16string_view app_dir,
                                    const MainSettings& network, HttpFetcher& fetcher,
                                    EventPump& pump) {
  NewMessageCheck check;
  check.last = RoundToWhole<std::int64_t>(ReadNumber(entry.last_msg_no));
  // The loaders report their errors into `quiet`, and its First() becomes the reason of a failed
  // check.
  QuietDialogs quiet;
  std::optional<BoardDefinition> board =
      LoadBoardDefinition(std::u16string(app_dir) + entry.bbs_file, quiet);
  if (!board) return Failed(check, NewMessageCheck::Outcome::NoBoard, quiet.First());
  // A negative maxmsg_item means the board names no newest-number item, so nothing could be read
  // and the fetch is skipped.
  if (board->maxmsg_item < 0) {
    return Failed(check, NewMessageCheck::Outcome::NoNumber,
                  u"最大メッセージ数が取得できませんでした");
  }
  if (!ApplyNetworkSettings(network, fetcher, quiet)) {
    return Failed(check, NewMessageCheck::Outcome::FetchFailed, quiet.First());
  }
  // The board's user agent is set only for this one fetch and cleared right after, so later
  // fetches through the same fetcher do not carry it.
  fetcher.SetUserAgent(board->useragent);
  const FetchOutcome answer =
      fetcher.Fetch(MessageUrl(entry.url1, check.last, board->msg_keta, entry.url2));
  fetcher.SetUserAgent({});
  // Events are pumped after the fetch, and a cancel request wins over any fetch result, even a
  // successful one.
  pump.PumpEvents();
  if (pump.CancelRequested()) return Failed(check, NewMessageCheck::Outcome::Cancelled, u"中断");
  if (const auto* failed = std::get_if<FetchFailed>(&answer)) {
    return Failed(check, NewMessageCheck::Outcome::FetchFailed, failed->text);
  }
  if (std::holds_alternative<FetchTimedOut>(answer)) {
    return Failed(check, NewMessageCheck::Outcome::FetchFailed, u"タイムアウト");
  }
  HarvestRunState run;
  run.board = std::move(*board);
  // One empty value per board item before extraction, so every item index is valid in item_values.
  run.item_values.assign(run.board.items.size(), std::u16string());
  const FetchData& data = std::get<FetchData>(answer);
  run.page_text = DecodeBoardPage(run.board, data.bytes, data.content_type);
  PreparePage(run);
  ExtractItems(run);
  // An item index outside item_values reads as an empty value instead of indexing past the end.
  const std::size_t item = static_cast<std::size_t>(run.board.maxmsg_item);
  const std::u16string value = item < run.item_values.size() ? run.item_values[item] : u"";
  const double newest = ReadNumber(value);
  // Numbers past the run's own bound are not counted with: NewCount could overflow.
  check.newest = newest <= kMaxMessageNumber ? RoundToWhole<std::int64_t>(newest) : 0;
  // Example: history says 120 and the page names 150, so newest is 150 and NewCount is 30. A page
  // number above kMaxMessageNumber became 0 above and fails here as NoNumber.
  if (check.newest <= 0 || std::fabs(static_cast<double>(check.last)) > kMaxMessageNumber) {
    return Failed(check, NewMessageCheck::Outcome::NoNumber,
                  u"最大メッセージ数が取得できませんでした");
  }
  check.outcome = NewMessageCheck::Outcome::Checked;
  return check;
}

std::u16string NewMessageLine(const HistoryEntry& entry, const NewMessageCheck& check) {
  // The topic title when there is one, else the first URL part.
  std::u16string line = entry.topic_title.empty() ? entry.url1 : entry.topic_title;
  line += u" : ";
  if (check.outcome != NewMessageCheck::Outcome::Checked)
    return line + u"確認できませんでした（" + check.reason + u"）";
  // NewCount clamps to zero, so a page naming 100 after a history of 120 also reports no new
  // messages.
  if (check.NewCount() == 0) return line + u"新しいメッセージはありません";
  return line + u"新着" + FormatNumber(static_cast<double>(check.NewCount())) + u"件（MSG:" +
         FormatNumber(static_cast<double>(check.newest)) + u"まで）";
}

}  // namespace threadminder
