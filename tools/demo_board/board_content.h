#pragma once

#include <string>

namespace threadminder::demo {

inline constexpr char16_t kBoardName[] = u"デモ掲示板";
inline constexpr char16_t kTopicTitle[] = u"【デモ】週末のおでかけ情報交換スレ";
inline constexpr char16_t kBusyText[] = u"ただいま混雑しています";

// One message of the topic, generated from its number alone.
struct Message {
  long long number = 0;
  std::u16string subject;
  std::u16string author;
  std::u16string posted;  // "yyyy/mm/dd hh:nn", advancing about seven hours per message
  std::u16string body;    // HTML: <br> line breaks, links
};

// `beyond_sjis`: a UTF-8 topic, whose subjects and bodies also hold emoji and kanji that no
// Japanese legacy charset can carry. Without it the text is the same in every encoding.
Message MakeMessage(long long number, bool beyond_sjis = false);

// Whole pages as text; `charset` is written into the page's meta tag.
std::u16string MessagePage(const Message& message, long long newest, std::u16string_view charset);
// `utf8_link`: the charset list also offers UTF-8 (only the UTF-8 top page, so the others keep
// their bytes).
std::u16string TopPage(long long newest, std::u16string_view charset, bool utf8_link = false);
std::u16string BusyPage(std::u16string_view charset);
std::u16string DeletedPage(long long number, std::u16string_view charset);
std::u16string MissingPage(long long number, std::u16string_view charset);

}  // namespace threadminder::demo
