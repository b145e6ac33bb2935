/*
 * Turns a decoded board page into item values. PreparePage cuts the page by the board's counts,
 * drops tabs and line breaks and applies page-level replacements to run.page_text. ExtractItems
 * then cuts each item between its markers into run.item_values. CheckDataError asks the user what
 * to do when every item came out empty, and ApplySpecialProcessing rewrites items by board and
 * output flags. These steps act in that order on the shared HarvestRunState, and positions inside
 * the helpers are 1-based with 0 for not found.
 */
#include "harvest/extraction.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_info.h"
#include "text/date_time.h"
#include "text/japanese_convert.h"
#include "text/number.h"
#include "text/search.h"
#include "text/text_find.h"

namespace threadminder {
namespace {

constexpr char16_t kCrLf[] = u"\r\n";

long long WholeNumber(std::u16string_view text) {
  return RoundToWhole<std::int64_t>(ReadNumber(text));
}

// 1-based position of `find` at or after `start`; 0 when absent.
std::size_t FindFrom(std::u16string_view text, std::u16string_view find, std::size_t start) {
  // A start of 0 counts as 1; a start one past the end is still allowed, so an empty `find`
  // matches there (size 5, start 6 gives 6).
  if (start == 0) start = 1;
  if (start > text.size() + 1) return 0;
  if (find.empty()) return start;
  std::size_t at = FindText(text, find, start - 1);
  return at == std::u16string_view::npos ? 0 : at + 1;
}

// The stretch of the page an item takes; empty when its markers are not found.
std::u16string_view CutItem(std::u16string_view page, const ItemRule& rule) {
  const long long cnt = WholeNumber(rule.cnt);
  std::size_t s = 0;
  std::size_t e = 0;
  // Priority other than 1 takes the cnt-th bf_from and searches forward for the end; priority 1
  // takes the cnt-th af_from and searches back for the start before it.
  if (WholeNumber(rule.priority) != 1) {
    s = FindNth(page, rule.bf_from, cnt);
    if (s == 0) return {};
    s += rule.bf_from.size();
    if (!rule.bf_to.empty()) {
      // When bf_to follows, the item starts right after it instead; a missing bf_to leaves the
      // start after bf_from.
      if (std::size_t t = FindFrom(page, rule.bf_to, s); t != 0) s = t + rule.bf_to.size();
    }
    e = FindFrom(page, rule.af_from, s);
    if (e == 0) return {};
    e -= 1;
    if (!rule.af_to.empty()) {
      std::size_t p = FindLast(page, rule.af_to, s, e);
      // Requiring p > s keeps e = p - 1 at or past s, so this step never empties the item.
      if (p > s) e = p - 1;
    }
  } else {
    e = FindNth(page, rule.af_from, cnt);
    if (e == 0) return {};
    e -= 1;
    if (!rule.af_to.empty()) {
      std::size_t p = FindLast(page, rule.af_to, 1, e);
      if (p > 0) e = p - 1;
    }
    s = FindLast(page, rule.bf_from, 1, e);
    if (s == 0) return {};
    s += rule.bf_from.size();
    if (!rule.bf_to.empty()) {
      if (std::size_t t = FindFrom(page, rule.bf_to, s); t != 0) s = t + rule.bf_to.size();
    }
  }
  // s and e are 1-based and inclusive: page "abXYcd" with markers "ab" and "cd" gives s 3, e 4 and
  // the item "XY"; adjacent markers ("abcd") give e 2 < s 3 and an empty item.
  if (e < s || s > page.size()) return {};
  return page.substr(s - 1, std::min(e, page.size()) - s + 1);
}

// Null for a board index outside the extracted items, which turns off every step needing that
// item.
std::u16string* ItemAt(HarvestRunState& run, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= run.item_values.size()) return nullptr;
  return &run.item_values[static_cast<std::size_t>(index)];
}

// Rewrites a posting date into the DAT form "yyyy/mm/dd(曜) hh:nn"; what does not fit that
// form is kept behind a zero date.
std::u16string DatDate(const std::u16string& value) {
  std::optional<DateTime> parsed = ParseDateTime(value);
  std::u16string d = parsed ? FormatDateTime(*parsed, u"yyyy/mm/dd") : value;
  if (parsed) d += std::u16string(u"(") + WeekdayKanji(parsed) + u")";
  std::u16string t = parsed ? FormatDateTime(*parsed, u"hh:nn") : value;
  // The time is added only when it came out as hh:nn; an unparsed value is tested the same way.
  if (t.size() == 5 && t[2] == u':') d += u" " + t;
  // An unparsed value passes only when it already has the DAT form's slashes and brackets.
  if (midbin(d, 5, 1) == u"/" && midbin(d, 8, 1) == u"/" && midbin(d, 11, 1) == u"(" &&
      midbin(d, 14, 1) == u")") {
    return d;
  }
  return u"0000/00/00(00) " + value;
}

}  // namespace

bool PreparationDropsLineBreaksOnly(const BoardDefinition& board) {
  // Must read crlftab_neglect as PreparePage does, or a page decoded without line breaks would
  // differ from one prepared here.
  return board.cut_bf <= 0 && board.cut_af <= 0 && ReadNumber(board.crlftab_neglect) != 1;
}

void PreparePage(HarvestRunState& run) {
  const BoardDefinition& board = run.board;
  std::u16string& page = run.page_text;

  const long long cut_bf = board.cut_bf;
  const long long cut_af = board.cut_af;
  const long long length = static_cast<long long>(page.size());
  // Cuts only when some count is positive and both together stay below the page length.
  if ((cut_bf > 0 || cut_af > 0) && cut_bf + cut_af < length) {
    const long long s = cut_bf > 0 ? cut_bf : 1;
    // A start past the end (a negative af lets the test above pass on a short page) keeps
    // nothing.
    const long long start = std::min(s - 1, length);
    // Length 10, cut_bf 3, cut_af 2: start 2, n 10 - 3 - 2 + 2 = 7, keeping characters 3 through
    // 9.
    const long long n = std::clamp(length - s - cut_af + 2, 0LL, length - start);
    std::u16string_view kept = std::u16string_view(page).substr(static_cast<std::size_t>(start),
                                                                static_cast<std::size_t>(n));
    // With a check word missing from the cut part, the whole page is kept uncut.
    if (board.cut_checkword.empty() ||
        FindText(kept, board.cut_checkword) != std::u16string_view::npos) {
      page = std::u16string(kept);
    }
  }

  if (ReadNumber(board.crlftab_neglect) != 1) {
    RemoveTabsAndLineBreaks(page);
  }

  for (const ReplaceRule& rule : board.changewords) {
    // Each timing-1 rule works on the previous rule's result, in list order.
    if (ReadNumber(rule.timing) == 1 && !rule.bf.empty()) {
      page = ReplaceAll(page, rule.bf, rule.af, /*ignore_case=*/true);
    }
  }
}

void ExtractItems(HarvestRunState& run) {
  const std::vector<ItemRule>& items = run.board.items;
  // Resizing keeps the strings from the last page, whose buffers the loop reuses.
  run.item_values.resize(items.size());
  run.all_items_empty = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Assigned into the string already there: its buffer is reused from the last page.
    run.item_values[i].assign(CutItem(run.page_text, items[i]));
    if (!run.item_values[i].empty()) run.all_items_empty = false;
  }
}

bool IsBusyPage(const HarvestRunState& run) {
  return !run.board.busy.empty() && FindText(run.page_text, run.board.busy) != std::u16string::npos;
}

DataErrorAnswer CheckDataError(HarvestRunState& run, MainSettings& form, Dialogs& dialogs) {
  // Nothing is asked once form.error is set (answering No below sets it) or when any item has
  // text.
  if (form.error != 0 || !run.all_items_empty) return DataErrorAnswer::Continue;

  std::u16string preview = ReplaceAll(StripMarkup(run.page_text), u"->", u"");
  // A page that is all markup shows its raw text, so the preview of a non-empty page is never
  // blank.
  if (preview.empty()) preview = run.page_text;

  std::u16string text = u"有効なメッセージが取得できませんでした";
  text += kCrLf;
  text +=
      u"指定されたURLが無効か、最大メッセージ番号を超えているか、設定ファイルが古い可能性がありま"
      u"す";
  text += kCrLf;
  text += u"----- 受信データ簡易表示 START ---------------------------------";
  text += kCrLf;
  // Up to five lines of 100 characters; lines past the preview's end stay empty so the frame keeps
  // its shape.
  for (std::size_t line = 0; line < 5; ++line) {
    const std::size_t from = line * 100;
    if (from < preview.size()) text.append(preview, from, 100);
    text += kCrLf;
  }
  text += u"----- 受信データ簡易表示  END  ---------------------------------";
  text += kCrLf;
  text += kCrLf;
  text += u"処理を継続しますか？";

  dialogs.Beep();
  if (dialogs.AskYesNo(kAppName, text)) {
    if (run.ask_on_error) {
      dialogs.Beep();
      if (!dialogs.AskYesNo(kAppName,
                            u"次にデータ受信エラーが発生した際もこの確認画面を表示しますか？")) {
        form.error = 1;
      }
      // Cleared whatever the answer, so the follow-up question comes at most once per run.
      run.ask_on_error = false;
    }
    return DataErrorAnswer::Continue;
  }

  // The last message finished before this one; at msg_no 1 the status reads 0.
  const std::string done = std::to_string(run.msg_no - 1);
  form.status = u"処理中断 MSG:" + std::u16string(done.begin(), done.end()) + u"まで処理済み";
  return DataErrorAnswer::Stop;
}

void ApplySpecialProcessing(HarvestRunState& run) {
  const BoardDefinition& board = run.board;
  std::u16string* title = ItemAt(run, board.title_item);
  std::u16string* subject = ItemAt(run, board.subject_item);
  std::u16string* body = ItemAt(run, board.body_item);
  std::u16string* postdate = ItemAt(run, board.postdate_item);

  if (SpecialFlag(board.special, 1) && subject != nullptr && body != nullptr) {
    const std::u16string bold = u"<b>" + *subject + u"</b>";
    if (FindText(*body, bold) != std::u16string::npos) *body = ReplaceAll(*body, bold, u"");
  }
  // Only an empty title is filled, and a remembered topic title wins over the subject.
  if (SpecialFlag(board.special, 2) && title != nullptr && subject != nullptr && title->empty()) {
    *title = run.topic_title.empty() ? *subject : run.topic_title;
  }
  if (SpecialFlag(run.output.special, 1) && postdate != nullptr) *postdate = DatDate(*postdate);
  if (SpecialFlag(run.output.special, 2) && body != nullptr) *body = RemoveLinks(*body);

  // The first title with text after trimming becomes the topic title that later messages' flag-2
  // step reuses.
  if (run.topic_title.empty() && title != nullptr)
    run.topic_title = std::u16string(TrimSpaces(*title));
}

}  // namespace threadminder
