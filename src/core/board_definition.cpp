/*
 * Loads and checks a board definition from a sectioned settings file: first the [basic] numbers,
 * then [item1] to [itemN], then [changeword1] onward, then the remaining [basic] keys and [cut].
 * Loader holds the path and the dialogs. Its Whole, Number and Item methods read keys through
 * ReadKey, test them with InRange and call Fail, which shows a two-line error and returns false so
 * a caller can return it directly. Loading stops at the first failing check, so the order of the
 * checks decides which error appears. Once the items are read, RecogniseItems records which item
 * carries each name the program knows.
 */
#include "core/board_definition.h"

#include <cmath>
#include <string>

#include "core/app_info.h"
#include "core/section_file.h"
#include "text/number.h"
#include "text/search.h"

namespace threadminder {

namespace {

// Builds section names such as "item3". to_string yields only ASCII digits and a minus sign, so
// widening each char to char16_t keeps the text exact.
std::u16string Decimal(int value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Limits are inclusive; infinities (a value such as "1e999") never pass.
bool InRange(double value, double low, double high) {
  // A NaN fails as well, because every comparison with it is false.
  return std::isfinite(value) && value >= low && value <= high;
}

// Reads the definition value by value and shows the first failing check.
class Loader {
 public:
  Loader(std::u16string_view path, Dialogs& dialogs) : path_(path), dialogs_(dialogs) {}

  std::u16string Key(std::u16string_view section, std::u16string_view key,
                     std::u16string_view fallback) const {
    return ReadKey(path_, section, key, fallback);
  }

  // The message is first_line followed by value, then CRLF, then second_line. The result is always
  // false, so a check can end with `return Fail(...)`.
  bool Fail(std::u16string_view first_line, std::u16string_view value,
            std::u16string_view second_line) const {
    std::u16string text(first_line);
    text += value;
    text += u"\r\n";
    text += second_line;
    dialogs_.ShowMessage(kAppName, DialogIcon::Error, text);
    return false;
  }

  // A [basic] whole number whose message shows the text read.
  bool Whole(std::u16string_view key, std::u16string_view fallback, double low, double high,
             std::u16string_view first_line, std::u16string_view second_line,
             std::int16_t& field) const {
    // When the key is missing, the fallback text is parsed instead. For item_cnt the fallback "0"
    // is below the low limit 1, so a definition without item_cnt always fails.
    std::u16string text = Key(u"basic", key, fallback);
    double number = ReadNumber(text);
    if (!InRange(number, low, high)) return Fail(first_line, text, second_line);
    // The range check uses the unrounded number, so the rounding only ever sees a value within
    // [low, high].
    field = RoundToWhole<std::int16_t>(number);
    return true;
  }

  // A [basic] number whose message shows the number read.
  bool Number(std::u16string_view key, double low, double high, std::u16string_view first_line,
              std::u16string_view second_line, double& field) const {
    // The fallback is empty, and the message shows FormatNumber of the parsed value rather than
    // the raw text.
    double number = ReadNumber(Key(u"basic", key, u""));
    if (!InRange(number, low, high)) return Fail(first_line, FormatNumber(number), second_line);
    field = number;
    return true;
  }

  // The name, the from/to markers and attr are taken unchecked; only priority and cnt are
  // validated. Both keep the text as read, not the parsed number.
  bool Item(int n, ItemRule& item) const {
    const std::u16string section = u"item" + Decimal(n);
    item.name = Key(section, u"name", u"");
    item.bf_from = Key(section, u"bf_from", u"");
    item.bf_to = Key(section, u"bf_to", u"");
    item.af_from = Key(section, u"af_from", u"");
    item.af_to = Key(section, u"af_to", u"");
    item.attr = Key(section, u"attr", u"");
    // Puts the section, for example "[item2] ", in front of the message so the user sees which
    // item failed.
    const std::u16string prefix = u"[" + section + u"] ";
    item.priority = Key(section, u"priority", u"0");
    double priority = ReadNumber(item.priority);
    // priority must parse to exactly 0 or 1; a missing key reads as "0".
    if (priority != 0 && priority != 1) {
      return Fail(prefix + u"priority が不正です。 設定値=", item.priority,
                  u"0か1を指定してください");
    }
    item.cnt = Key(section, u"cnt", u"1");
    double cnt = ReadNumber(item.cnt);
    // A missing cnt reads as "1". Zero is rejected even though it lies inside the range.
    if (!InRange(cnt, -10000, 10000) || cnt == 0) {
      return Fail(prefix + u"cnt が不正です。 設定値=", item.cnt,
                  u"-10000～10000の範囲(0を除く)で指定してください");
    }
    return true;
  }

 private:
  std::u16string path_;
  Dialogs& dialogs_;
};

// Indices are 0-based: [item1] becomes 0. A known name that no item uses stays at -1. If two items
// share a name, the later one wins because the loop overwrites the index.
void RecogniseItems(BoardDefinition& def) {
  for (std::size_t i = 0; i < def.items.size(); ++i) {
    const std::u16string& name = def.items[i].name;
    const auto index = static_cast<std::int16_t>(i);
    if (name == kItemTitle) def.title_item = index;
    if (name == kItemSubject) def.subject_item = index;
    if (name == kItemBody) def.body_item = index;
    if (name == kItemPostDate) def.postdate_item = index;
    if (name == kItemMaxMsg) def.maxmsg_item = index;
  }
}

// An empty or missing charset leaves the pages to charchange, as before the key existed.
bool ReadCharset(const Loader& file, BoardDefinition& def) {
  const std::u16string text = file.Key(u"basic", u"charset", u"");
  // Text made only of spaces counts as missing, so def.charset stays empty.
  if (TrimSpaces(text).empty()) return true;
  def.charset = ParsePageCharset(text);
  if (def.charset) return true;
  return file.Fail(u"文字コードが不正です[basic] charset=", text,
                   u"euc-jp, shift_jis, iso-2022-jp, utf-8, autoのいずれかを指定してください");
}

}  // namespace

// Each key is read through ReadKey, which opens and decodes the whole file again on every call.
std::optional<BoardDefinition> LoadBoardDefinition(std::u16string_view path, Dialogs& dialogs) {
  const Loader file(path, dialogs);
  BoardDefinition def;
  // The || short-circuits, so only the first failing of these three checks shows its message.
  if (!file.Whole(u"msg_keta", u"0", 0, 20, u"メッセージ番号の桁数が不正です[basic] msg_keta=",
                  u"0～20の範囲で指定してください", def.msg_keta) ||
      !file.Whole(u"charchange", u"0", 0, 2, u"文字コード変換が不正です[basic] charchange=",
                  u"文字コード変換(0:ECU->SJIS, 1:無変換(最初からSJISの時), "
                  u"2:JIS->SJISのいずれかを指定してください",
                  def.charchange) ||
      !file.Whole(u"item_cnt", u"0", 1, 10, u"取得アイテム数が不正です[basic] item_cnt=",
                  u"1～10の範囲で指定してください", def.item_cnt)) {
    return std::nullopt;
  }
  if (!ReadCharset(file, def)) return std::nullopt;
  def.special = file.Key(u"basic", u"special", u"");

  // item_cnt has already passed the 1 to 10 check, so the vector gets that many slots and item n
  // fills slot n-1.
  def.items.resize(static_cast<std::size_t>(def.item_cnt));
  for (int n = 1; n <= def.item_cnt; ++n) {
    if (!file.Item(n, def.items[static_cast<std::size_t>(n - 1)])) return std::nullopt;
  }
  RecogniseItems(def);

  double changeword_cnt = ReadNumber(file.Key(u"basic", u"changeword_cnt", u"0"));
  if (!InRange(changeword_cnt, 0, 100)) {
    // Fail's result is ignored here, so the nullopt is returned explicitly.
    file.Fail(u"置き換え文字列数が不正です[basic] changeword_cnt=", FormatNumber(changeword_cnt),
              u"0～100の範囲で指定してください");
    return std::nullopt;
  }
  def.changeword_cnt = RoundToWhole<std::int16_t>(changeword_cnt);
  def.changewords.resize(static_cast<std::size_t>(def.changeword_cnt));
  // Replacement rules are not checked; timing defaults to "0". When the count is 0, no changeword
  // section is read.
  for (int n = 1; n <= def.changeword_cnt; ++n) {
    const std::u16string section = u"changeword" + Decimal(n);
    ReplaceRule& rule = def.changewords[static_cast<std::size_t>(n - 1)];
    rule.bf = file.Key(section, u"bf", u"");
    rule.af = file.Key(section, u"af", u"");
    rule.timing = file.Key(section, u"timing", u"0");
  }

  // crlftab_neglect is stored as the formatted parsed number, not as the raw text, and it has no
  // range check.
  def.crlftab_neglect = FormatNumber(ReadNumber(file.Key(u"basic", u"crlftab_neglect", u"")));
  if (!file.Number(u"wait", 0, 60, u"ウェイトの設定が不正です[basic] wait=",
                   u"0～60の間で指定してください", def.wait)) {
    return std::nullopt;
  }
  def.busy = file.Key(u"basic", u"busy", u"");
  if (!file.Number(u"retrysec", 0, 60, u"ビジー時の再試行間隔が不正です[basic] retrysec=",
                   u"0～60の間で指定してください", def.retrysec)) {
    return std::nullopt;
  }
  def.useragent = file.Key(u"basic", u"useragent", u"");
  // The [cut] offsets are rounded with no range check. An unparsable value gets whatever
  // ReadNumber returns.
  def.cut_bf = RoundToWhole<std::int32_t>(ReadNumber(file.Key(u"cut", u"bf", u"")));
  def.cut_af = RoundToWhole<std::int32_t>(ReadNumber(file.Key(u"cut", u"af", u"")));
  def.cut_checkword = file.Key(u"cut", u"checkword", u"");
  return def;
}

// For example, with special "0110" and n=2, special[1] is '1', so the result is true. An n of 0,
// or any n past the text's end, gives false.
bool SpecialFlag(std::u16string_view special, int n) {
  return n >= 1 && static_cast<std::size_t>(n) <= special.size() &&
         special[static_cast<std::size_t>(n) - 1] == u'1';
}

}  // namespace threadminder
