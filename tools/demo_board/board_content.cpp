/*
 * Generates the pages of a demo message board from message numbers alone, with no stored data.
 * MakeMessage derives subject, author, date, body and reply or reference links from the number,
 * MessagePage lays one message out as a page, and TopPage, BusyPage, DeletedPage and MissingPage
 * build the remaining pages. All of them share one head whose meta tag carries the given charset,
 * and the text already holds its HTML entities, so it goes into the pages as is.
 */
#include "board_content.h"

#include <array>
#include <cstdio>

namespace threadminder::demo {

namespace {

// Subjects are HTML already; entities such as &amp; stay in the text.
constexpr std::array<std::u16string_view, 8> kSubjects = {
    u"紅葉の見頃について",    u"温泉旅行のおすすめ", u"雨の日の過ごし方",   u"駅前のラーメン屋",
    u"「旅&amp;グルメ」特集", u"美術館の特別展",     u"子連れで行ける公園", u"夜景スポット",
};

constexpr std::array<std::u16string_view, 6> kAuthors = {
    u"山田太郎", u"さくら", u"名無しさん", u"旅好きＯＬ", u"ｶﾀｶﾅ好き", u"カメラ小僧",
};

constexpr std::array<std::u16string_view, 10> kSentences = {
    u"先週末に行ってきました。とても良かったです。",
    u"混雑を避けるなら朝早くがおすすめですよ。",
    u"駐車場は&quot;第二駐車場&quot;の方が空いています。",
    u"雨でも楽しめる場所を探しています。どこか知りませんか？",
    u"写真を撮るなら午後三時ごろの光がきれいでした。",
    u"ｶﾀｶﾅで書かれた看板が目印です。",
    u"入場料は大人１，２００円、子供６００円でした。",
    u"帰りに寄った喫茶店のケーキが絶品でした♪",
    u"営業時間は十時\uFF5E十七時、月曜は休みです。",
    u"次の連休にもう一度行く予定です。",
};

// The additions of a UTF-8 topic: emoji and kanji outside JIS X 0208 (𠮷, 𩸽), all beyond the
// BMP, so a client that drops a surrogate half or narrows to Shift_JIS shows it.
constexpr std::array<std::u16string_view, 4> kEmoji = {u"😀", u"🍣", u"🍁", u"📷"};
constexpr std::array<std::u16string_view, 4> kBeyondSjisSentences = {
    u"𠮷野家で朝ごはん😀",
    u"港の食堂で𩸽の塩焼きとお寿司🍣",
    u"紅葉🍁が見頃でした",
    u"写真📷はまた今度",
};

// Widens byte by byte, which is right only for ASCII input such as digits and dates.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string Number(long long value) { return Ascii(std::to_string(value)); }

// Days since 1970-01-01 to a civil date.
void CivilFromDays(long long days, int& year, int& month, int& day) {
  // Counts in a March-based calendar of 400-year eras of 146097 days, so the leap day ends each
  // computed year; day 0 traces to era 4, year-of-era 369, day-of-year 306, giving 1970-01-01.
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March: 0 to 9 are March to December, 10 and 11 are January and February,
  // which belong to the next civil year.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

std::u16string PostingDate(long long number) {
  // 2024/12/20 00:00 is day 20077; about 3.4 messages a day, so days, weeks, months and the
  // turn of the year all change within a few hundred messages.
  const long long minutes = (number - 1) * 420 + (number * 13) % 40;
  int year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(20077 + minutes / 1440, year, month, day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02lld:%02lld", year, month, day,
                (minutes % 1440) / 60, minutes % 60);
  return Ascii(text);
}

std::u16string Head(std::u16string_view title, std::u16string_view charset) {
  // Title and charset are inserted unescaped, so callers pass text that is already HTML.
  return u"<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
         std::u16string(charset) + u"\">\n<title>" + std::u16string(title) +
         u"</title>\n</head>\n<body>\n";
}

std::u16string Notice(std::u16string_view text, std::u16string_view charset) {
  return Head(kBoardName, charset) + u"<p class=\"notice\">" + std::u16string(text) +
         u"</p>\n<p><a href=\"/\">トップへ戻る</a></p>\n</body>\n</html>\n";
}

}  // namespace

Message MakeMessage(long long number, bool beyond_sjis) {
  Message message;
  message.number = number;
  // Picks an entry by (number * 7 + salt) modulo the list size; for message 4 with subject salt 1
  // that is 29 % 8 = 5.
  const auto pick = [number](const auto& list, long long salt) {
    return list[static_cast<size_t>((number * 7 + salt) % static_cast<long long>(list.size()))];
  };
  if (number == 1) {
    message.subject = u"週末のおでかけ情報を交換しましょう";
  } else if (number % 4 == 0) {
    message.subject = u"Re: " + std::u16string(pick(kSubjects, 1));
  } else {
    message.subject = std::u16string(pick(kSubjects, 3));
  }
  // The author salt number / 5 changes every five messages.
  message.author = std::u16string(pick(kAuthors, number / 5));
  message.posted = PostingDate(number);
  // Two sentences chosen by the number's last digit and by (3 * number + 1) % 10; message 2 gets
  // sentences 2 and 7.
  message.body = std::u16string(kSentences[static_cast<size_t>(number % 10)]) + u"<br>" +
                 std::u16string(kSentences[static_cast<size_t>((number * 3 + 1) % 10)]);
  if (number > 1 && number % 3 == 0) {
    // Back reference to an earlier message, at least 1: message 6 points to 4, while message 3
    // would give -1 and points to 1.
    const long long to = number - 1 - number % 5 > 0 ? number - 1 - number % 5 : 1;
    message.body += u"<br><a href=\"read?topic=demo&amp;mid=" + Number(to) + u"\">&gt;&gt;" +
                    Number(to) + u"</a> さん、ありがとうございます。";
  }
  if (number % 7 == 0) {
    const std::u16string url = u"https://www.example.com/spot/" + Number(number);
    message.body += u"<br>参考：<a href=\"" + url + u"\" target=\"_blank\">" + url + u"</a>";
  }
  // One index picks both the emoji and the sentence, so each message's two additions match.
  if (beyond_sjis) {
    const auto turn = static_cast<size_t>(number % 4);
    message.subject += u" " + std::u16string(kEmoji[turn]);
    message.body += u"<br>" + std::u16string(kBeyondSjisSentences[turn]);
  }
  return message;
}

std::u16string MessagePage(const Message& m, long long newest, std::u16string_view charset) {
  const std::u16string no = Number(m.number);
  std::u16string page = Head(std::u16string(kBoardName) + u"：" + kTopicTitle, charset);
  page += u"<div class=\"crumb\"><a href=\"/\">" + std::u16string(kBoardName) +
          u"</a> &gt; トピック</div>\n";
  page += u"<h1 class=\"topic\">" + std::u16string(kTopicTitle) + u"</h1>\n";
  page += u"<p class=\"info\">最新メッセージ番号：<span class=\"newest\">" + Number(newest) +
          u"</span></p>\n";
  page += u"<table class=\"msg\">\n";
  page += u"<tr><th>番号</th><td class=\"no\">" + no + u"</td></tr>\n";
  page += u"<tr><th>題名</th><td class=\"subject\">" + m.subject + u"</td></tr>\n";
  page += u"<tr><th>投稿者</th><td class=\"author\">" + m.author + u"</td></tr>\n";
  page += u"<tr><th>投稿日時</th><td class=\"date\">" + m.posted + u"</td></tr>\n";
  page += u"</table>\n";
  page += u"<div class=\"body\">\n" + m.body + u"\n</div>\n";
  page += u"<p class=\"nav\">";
  // No previous link on message 1; the next link is written on every page, the newest included.
  if (m.number > 1) {
    page +=
        u"<a href=\"read?topic=demo&amp;mid=" + Number(m.number - 1) + u"\">前のメッセージ</a> | ";
  }
  page +=
      u"<a href=\"read?topic=demo&amp;mid=" + Number(m.number + 1) + u"\">次のメッセージ</a></p>\n";
  page += u"</body>\n</html>\n";
  return page;
}

std::u16string TopPage(long long newest, std::u16string_view charset, bool utf8_link) {
  std::u16string page = Head(kBoardName, charset);
  page += u"<h1>" + std::u16string(kBoardName) + u"</h1>\n<ul>\n";
  // Top-page links are rooted at /board/, while message pages link relatively to read.
  page += u"<li><a href=\"/board/read?topic=demo&amp;mid=1\">" + std::u16string(kTopicTitle) +
          u"</a>（" + Number(newest) + u"件）</li>\n";
  page +=
      u"</ul>\n<p>文字コード：<a href=\"/board/read?topic=demo&amp;mid=1&amp;enc=euc\">EUC-JP</a> "
      u"<a href=\"/board/read?topic=demo&amp;mid=1&amp;enc=sjis\">Shift_JIS</a> "
      u"<a href=\"/board/read?topic=demo&amp;mid=1&amp;enc=jis\">ISO-2022-JP</a>";
  // Added after the three legacy links, inside the same paragraph.
  if (utf8_link) page += u" <a href=\"/board/read?topic=demo&amp;mid=1&amp;enc=utf8\">UTF-8</a>";
  page += u"</p>\n";
  page += u"</body>\n</html>\n";
  return page;
}

std::u16string BusyPage(std::u16string_view charset) {
  // Busy, deleted and missing pages all go through Notice: one paragraph plus a link back to the
  // top.
  return Notice(std::u16string(kBusyText) + u"。しばらくしてから再度アクセスしてください。",
                charset);
}

std::u16string DeletedPage(long long number, std::u16string_view charset) {
  return Notice(u"メッセージ " + Number(number) + u" は削除されました。", charset);
}

std::u16string MissingPage(long long number, std::u16string_view charset) {
  return Notice(u"メッセージ " + Number(number) + u" は存在しません。", charset);
}

}  // namespace threadminder::demo
