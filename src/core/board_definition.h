#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "text/page_charset.h"

namespace threadminder {

// One item cut out of each message page; every field is the text read from the file.
struct ItemRule {
  std::u16string name, bf_from, bf_to, af_from, af_to, attr, priority, cnt;
};

struct ReplaceRule {
  std::u16string bf, af, timing;
};

struct BoardDefinition {
  std::int16_t msg_keta = 0;
  std::int16_t charchange = 0;
  // [basic] charset: when given, it decides the pages' charset in place of charchange.
  std::optional<PageCharset> charset;
  std::int16_t item_cnt = 0;
  std::u16string special;
  std::vector<ItemRule> items;
  std::int16_t changeword_cnt = 0;
  std::vector<ReplaceRule> changewords;
  std::u16string crlftab_neglect = u"0";
  double wait = 0;
  std::u16string busy;
  double retrysec = 0;
  std::u16string useragent;  // [basic] useragent; empty: the program's own name and version
  std::int32_t cut_bf = 0;
  std::int32_t cut_af = 0;
  std::u16string cut_checkword;
  std::int16_t title_item = -1;
  std::int16_t subject_item = -1;
  std::int16_t body_item = -1;
  std::int16_t postdate_item = -1;
  std::int16_t maxmsg_item = -1;
};

// Names of the items the program itself understands.
inline constexpr char16_t kItemTitle[] = u"タイトル";
inline constexpr char16_t kItemSubject[] = u"題名";
inline constexpr char16_t kItemBody[] = u"本文";
inline constexpr char16_t kItemPostDate[] = u"投稿年月日";
inline constexpr char16_t kItemMaxMsg[] = u"最大メッセージ数";
inline constexpr char16_t kItemReplyTo[] = u"返信先";

// Reads and checks a board definition; on the first failing check shows its message and
// returns nullopt.
std::optional<BoardDefinition> LoadBoardDefinition(std::u16string_view path, Dialogs& dialogs);

// Character n (1-based) of a flag text is "1".
bool SpecialFlag(std::u16string_view special, int n);

}  // namespace threadminder
