/*
 * Tests for the text of the history list and detail views. FitWidth cuts or pads text to a width
 * counted in Shift_JIS bytes; HistoryListLine joins date, message number, board, title and comment
 * into tab-separated columns of such widths; FillHistoryList makes one line per entry and keeps
 * the selection inside the list; HistoryDetailText writes one labelled line per fact of an entry.
 */
#include "history/history_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/cp932.h"

namespace threadminder {
namespace {

TEST(FitWidthTest, CutsToShiftJisBytesAndPads) {
  struct Case {
    const char* name;
    std::u16string text;
    int width;
    std::u16string pad;
    std::u16string expected;
  };
  // Double-byte characters take two bytes and are never split: "あいうえ" in 7 bytes keeps three of
  // them (6 bytes) and pads the seventh; only the pad's first character is used, and an empty pad
  // leaves the text short.
  const Case cases[] = {
      {"double-byte never cut inside", u"あいうえ", 7, u" ", u"あいう "},
      {"double-byte exact", u"あいうえ", 8, u" ", u"あいうえ"},
      {"mixed widths", u"aあb", 2, u" ", u"a "},
      {"half-width kana take one byte", u"ｼｭｳﾏﾂ", 3, u" ", u"ｼｭｳ"},
      {"not in Shift_JIS counts as its ?", u"éàü", 2, u"", u"éà"},
      {"short text padded", u"(25)", 7, u" ", u"(25)   "},
      {"no pad leaves it short", u"ab", 7, u"", u"ab"},
      {"first character of the pad", u"a", 3, u"*#", u"a**"},
      {"long text cut", u"(1234567)", 7, u" ", u"(123456"},
      {"width 0", u"abc", 0, u" ", u""},
      {"empty text padded", u"", 3, u" ", u"   "},
  };
  for (const auto& c : cases) {
    const std::u16string fitted = FitWidth(c.text, c.width, c.pad);
    EXPECT_EQ(fitted, c.expected) << c.name;
    // The width is exact only when there is a pad to fill it.
    if (!c.pad.empty()) {
      EXPECT_EQ(SjisByteCount(fitted), static_cast<std::size_t>(c.width)) << c.name;
    }
  }
}

HistoryEntry Listed(std::u16string title, std::u16string comment) {
  HistoryEntry e;
  // Fixed date, number and board, so the columns before the title are the same in every case.
  e.last_date = u"2024/05/06 07:08:09";
  e.last_msg_no = u"250";
  e.bbs_name = u"デモ掲示板";
  e.topic_title = std::move(title);
  e.comment = std::move(comment);
  return e;
}

TEST(HistoryListLineTest, ColumnsByShiftJisWidth) {
  // The date's month-to-minute part, a space, "(250)" padded to 7 bytes, a tab, the board padded
  // to 19 bytes (10 bytes of text and 9 spaces), and a tab.
  const std::u16string head = u"05/06 07:08 (250)  \tデモ掲示板         \t";
  const std::u16string long_title = u"あいうえおかきくけこさしすせそ";  // 30 bytes
  struct Case {
    const char* name;
    HistoryEntry entry;
    std::u16string expected;
  };
  // With a comment the title is fitted to 29 bytes and followed by a tab and the comment: the
  // 30-byte title loses its last character and gains one space, and the 5-byte half-width title
  // gets 24 spaces.
  std::vector<Case> cases = {
      {"no comment: the title whole", Listed(long_title, u""), head + long_title},
      {"comment: the title cut to 29 bytes, never inside a character",
       Listed(long_title, u"続きを読む"), head + u"あいうえおかきくけこさしすせ \t続きを読む"},
      {"comment: a short title padded", Listed(u"ｼｭｳﾏﾂ", u"c"),
       head + u"ｼｭｳﾏﾂ" + std::u16string(24, u' ') + u"\tc"},
      {"a tab in a title without comment is kept", Listed(u"a\tb", u""), head + u"a\tb"},
  };
  HistoryEntry odd = Listed(u"t", u"");
  // A date too short for the month-to-minute part leaves that column empty, "(12345678)" is cut to
  // 7 bytes, and the 26-byte board is cut to 19 bytes, which is 9 characters and a space.
  odd.last_date = u"2024";
  odd.last_msg_no = u"12345678";
  odd.bbs_name = u"とても長い掲示板の名前です";
  cases.push_back(
      {"short date, long number and board cut", odd, u" (123456\tとても長い掲示板の \tt"});
  for (const auto& c : cases) EXPECT_EQ(HistoryListLine(c.entry), c.expected) << c.name;
}

TEST(FillHistoryListTest, OneLinePerEntryAndTheSelectionClamped) {
  HistoryStore store;
  for (const char16_t* title : {u"a", u"b", u"c"}) store.Append(Listed(title, u""));
  // Each pair is the requested index and the selection expected: below 0 becomes 0, and past the
  // end becomes the last index, 2.
  const std::pair<int, int> clamps[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {9, 2}};
  for (const auto& [index, selected] : clamps) {
    const HistoryList list = FillHistoryList(store, index);
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_TRUE(list.lines[1].ends_with(u"\tb"));
    EXPECT_EQ(list.selected, selected) << index;
  }
  // With no entries there is nothing to select, which shows as -1.
  const HistoryList empty = FillHistoryList(HistoryStore{}, 0);
  EXPECT_TRUE(empty.lines.empty());
  EXPECT_EQ(empty.selected, -1);
}

HistoryEntry Detailed() {
  HistoryEntry e;
  e.url1 = u"http://127.0.0.1/t?mid=";
  e.from = u"1";
  e.to = u"100";
  e.maxmsg = u"1";
  e.out_file = u"text.out";
  e.outfile = u"/data/topic.txt";
  e.topictofilename = u"0";
  e.createtitleindex = u"1";
  e.devide = u"1";
  e.devidekind = u"0";
  e.devidecnt = u"100";
  e.devidedatekind = u"1";
  e.devidefilesize = u"500";
  e.bbs_name = u"デモ掲示板";
  e.topic_title = u"【デモ】週末";
  e.last_msg_no = u"250";
  e.last_date = u"2024/05/06 07:08:09";
  e.total_count = u"250";
  // 500 seconds over 250 messages gives the 2.00-second average in the text below.
  e.total_seconds = u"500";
  e.comment = u"続き";
  return e;
}

TEST(HistoryDetailTextTest, EveryFactOnItsLine) {
  // The range line joins from and last_msg_no, the split line shows devidecnt for split kind 0,
  // and the output-type line takes the second argument as given.
  EXPECT_EQ(HistoryDetailText(Detailed(), u"テキスト"),
            u"タイトル : 【デモ】週末\r\n"
            u"前回取得MSG番号 : 1～250\r\n"
            u"最大メッセージ数まで取得 : する\r\n"
            u"掲示板 : デモ掲示板\r\n"
            u"出力タイプ : テキスト\r\n"
            u"出力ファイル名 : /data/topic.txt\r\n"
            u"タイトルをファイル名に : しない\r\n"
            u"出力ファイルを分割 : する(100件ごと)\r\n"
            u"題名インデックス : 作成する\r\n"
            u"前回取得日 : 2024/05/06 07:08:09\r\n"
            u"平均取得時間 : 2.00秒(/1件)\r\n"
            u"コメント : 続き\r\n");
  // Without a matching output type there is no line for it.
  EXPECT_EQ(HistoryDetailText(Detailed(), std::nullopt).find(u"出力タイプ"), std::u16string::npos);
}

TEST(HistoryDetailTextTest, SplitFlagsAndAverageVariants) {
  struct Case {
    const char* name;
    void (*edit)(HistoryEntry&);
    std::u16string line;
    bool shown;
  };
  const Case cases[] = {
      {"not split", [](HistoryEntry& e) { e.devide = u"0"; }, u"出力ファイルを分割 : しない\r\n",
       true},
      {"split flag 2 is not split", [](HistoryEntry& e) { e.devide = u"2"; },
       u"出力ファイルを分割 : しない\r\n", true},
      {"by week", [](HistoryEntry& e) { e.devidekind = u"1"; },
       u"出力ファイルを分割 : する(週別)\r\n", true},
      {"by an unknown date unit",
       [](HistoryEntry& e) {
         e.devidekind = u"1";
         e.devidedatekind = u"5";
       },
       u"出力ファイルを分割 : する()\r\n", true},
      {"by size", [](HistoryEntry& e) { e.devidekind = u"2"; },
       u"出力ファイルを分割 : する(500KBごと)\r\n", true},
      {"unknown split kind", [](HistoryEntry& e) { e.devidekind = u"3"; },
       u"出力ファイルを分割 : する()\r\n", true},
      {"format-1 entry: no kind reads as by count", [](HistoryEntry& e) { e.devidekind = u""; },
       u"出力ファイルを分割 : する(100件ごと)\r\n", true},
      {"flags by number", [](HistoryEntry& e) { e.maxmsg = u"1.0"; },
       u"最大メッセージ数まで取得 : する\r\n", true},
      {"empty flags are off",
       [](HistoryEntry& e) {
         e.maxmsg = u"";
         e.createtitleindex = u"";
       },
       u"題名インデックス : 作成しない\r\n", true},
      {"average rounds halves up",
       [](HistoryEntry& e) {
         // 1 second over 8 messages is 0.125, which rounds up to 0.13.
         e.total_count = u"8";
         e.total_seconds = u"1";
       },
       u"平均取得時間 : 0.13秒(/1件)\r\n", true},
      {"average of thirds",
       [](HistoryEntry& e) {
         // 10 seconds over 3 messages is 3.333..., shown as 3.33.
         e.total_count = u"3";
         e.total_seconds = u"10";
       },
       u"平均取得時間 : 3.33秒(/1件)\r\n", true},
      {"no messages: no average", [](HistoryEntry& e) { e.total_count = u"0"; }, u"平均取得時間",
       false},
      {"count not a number", [](HistoryEntry& e) { e.total_count = u"12件"; }, u"平均取得時間",
       false},
      {"seconds not a number", [](HistoryEntry& e) { e.total_seconds = u"abc"; }, u"平均取得時間",
       false},
      {"empty seconds", [](HistoryEntry& e) { e.total_seconds = u""; }, u"平均取得時間", false},
  };
  for (const auto& c : cases) {
    HistoryEntry e = Detailed();
    c.edit(e);
    const std::u16string text = HistoryDetailText(e, std::nullopt);
    EXPECT_EQ(text.find(c.line) != std::u16string::npos, c.shown) << c.name;
    // In every case the text still ends with the comment line, so a changed or dropped line does
    // not cut off the lines after it.
    EXPECT_TRUE(text.ends_with(u"コメント : 続き\r\n")) << c.name;
  }
}

}  // namespace
}  // namespace threadminder
