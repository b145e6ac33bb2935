/*
 * Tests how a dropped or command-line address is taken apart. Only the first line counts, and only
 * http and https are accepted. The board list is scanned in order for an entry whose message
 * address, or site address when it has none, occurs. The address is then split into url1 and url2
 * around the number that follows the board's msgstr. A recognised board also resets from to the
 * entry's last field, and a board other than the selected one is reported with a notice. The
 * CommandLine rules add splits for path-numbered boards and for unknown addresses.
 */
#include "view/url_drop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_dialogs.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::RecordingDialogs;

// Board A's message address with a scheme; the tests append queries to it.
const std::u16string kRead = u"http://a.example/bbs/read";

// A board known by its message address (either scheme), one known by its site address only,
// one more.
std::vector<BoardListEntry> Boards() {
  // Board A has msgstr "mid" and first number "1". B has no message address, so only its site
  // address can match. C's message address can also match inside another address's query.
  return {
      {u"a.bbs", u"掲示板A", u"http://a.example/", u"a.example/bbs/read", u"mid", u"1"},
      {u"b.bbs", u"掲示板B", u"http://b.example/", u"", u"no", u"0"},
      {u"c.bbs", u"掲示板C", u"http://c.example/", u"c.example/read", u"mid", u"7"},
  };
}

// The expected notice when a board is recognised but its number is not found, naming the board and
// its msgstr; the placeholder entry gives it with both empty.
std::u16string NumberMissingText(std::u16string_view name, std::u16string_view msgstr) {
  return u"掲示板は認識できましたが、発言番号の取得に失敗しました。\r\n掲示板名：" +
         std::u16string(name) + u"\r\nメッセージ番号の名前：" + std::u16string(msgstr) +
         u"\r\n個別のメッセージを開いてからURLをドラッグ＆ドロップしてください。";
}

// Compares title, icon and text of every box in order, and requires that none beeped.
void ExpectBoxes(const RecordingDialogs& dialogs,
                 const std::vector<std::pair<DialogIcon, std::u16string>>& expected,
                 const std::u16string& drop) {
  const auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), expected.size()) << ToUtf8(drop);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].title, u"Threadminder") << ToUtf8(drop);
    EXPECT_EQ(boxes[i].icon, expected[i].first) << ToUtf8(drop);
    EXPECT_EQ(boxes[i].text, expected[i].second) << ToUtf8(drop);
  }
  EXPECT_EQ(dialogs.beeps, 0);
}

// The cut comes at the first CR or LF, so a drop that starts with a break gives an empty line,
// while tabs and spaces inside the line are kept.
TEST(FirstLineOfDropTest, StopsAtTheFirstLineBreakOfAnyKind) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"http://a/", u"http://a/"},
      {u"http://a/\r\nhttp://b/", u"http://a/"},
      {u"http://a/\nhttp://b/", u"http://a/"},
      {u"http://a/\rhttp://b/", u"http://a/"},
      {u"\r\nhttp://b/", u""},
      {u"", u""},
      {u"a b\tc\n", u"a b\tc"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstLineOfDrop(c.text), c.expected) << ToUtf8(c.text);
}

// Each entry is tested by case-sensitive substring search in list order, and -1 means no entry
// matched. The message address is used when set, and the site address only when the message
// address is empty.
TEST(FindBoardForUrlTest, FirstBoardWhoseMessageOrSiteAddressOccursWins) {
  struct Case {
    std::u16string text;
    int expected;
  };
  const Case cases[] = {
      {kRead + u"?mid=3", 0},
      // Board A is known by its message address only, even though its site address occurs.
      {u"http://a.example/index.html", -1},
      {u"http://b.example/x?no=3", 1},
      {u"http://example/?u=c.example/read", 2},
      {u"HTTP://B.EXAMPLE/x", -1},
      // Both A and C occur: the earlier entry is taken.
      {u"http://c.example/read?from=" + kRead, 0},
      {u"", -1},
  };
  const auto boards = Boards();
  for (const auto& c : cases)
    EXPECT_EQ(FindBoardForUrl(boards, c.text), c.expected) << ToUtf8(c.text);
  // An empty list never matches.
  EXPECT_EQ(FindBoardForUrl({}, kRead), -1);

  // An entry without any address (the placeholder when no definition exists) takes everything.
  auto with_empty = boards;
  with_empty.push_back({});
  // An entry with no address matches any text, even empty, but only when no earlier entry matched
  // first.
  EXPECT_EQ(FindBoardForUrl(with_empty, u"ftp://elsewhere/"), 3);
  EXPECT_EQ(FindBoardForUrl(with_empty, u""), 3);
  // B, earlier in the list, still takes its own site address before the placeholder.
  EXPECT_EQ(FindBoardForUrl(with_empty, u"http://b.example/"), 1);
}

TEST(AcceptDroppedUrlTest, OnlyWebAddressesAreTaken) {
  struct Case {
    const char16_t* text;
    bool accepted;
  };
  const Case cases[] = {
      {u"http://z.example/", true},
      {u"HtTp://z.example/", true},
      {u"https://z.example/", true},
      {u"HTTPS://z.example/", true},
      {u"http://", true},
      {u"ftp://z.example/", false},
      {u"", false},
      {u"http:/z.example/", false},
      {u"https:/z.example/", false},
      {u" http://z.example/", false},
      {u"httpx://z.example/", false},
      {u"ｈttp://z.example/", false},
      {u"\nhttp://z.example/", false},
  };
  for (const auto& c : cases) {
    RecordingDialogs dialogs;
    const UrlDropResult result = AcceptDroppedUrl(c.text, Boards(), 0, dialogs);
    EXPECT_EQ(result.accepted, c.accepted) << ToUtf8(c.text);
    if (c.accepted) {
      ExpectBoxes(dialogs, {}, c.text);
      // None of these addresses names a board, so url1 is the whole text.
      EXPECT_EQ(result.url1, c.text);
    } else {
      ExpectBoxes(dialogs, {{DialogIcon::Error, u"ドラッグされたデータはURLではありません"}},
                  c.text);
      EXPECT_EQ(result.url1, u"");
      EXPECT_EQ(result.url2, u"");
      EXPECT_FALSE(result.from.has_value());
      EXPECT_EQ(result.board_index, -1);
    }
  }
}

// With board A already selected (0), board_index stays -1 and from becomes "1". url1 ends right
// after "&mid=" or "?mid=", the number is dropped, and url2 starts at the next "&" or "?"; a
// fragment with neither is dropped. For example, "?tid=9&mid=25&s=2" gives url1 ending "&mid=" and
// url2 "&s=2".
TEST(AcceptDroppedUrlTest, SplitsAroundTheMessageNumber) {
  struct Case {
    std::u16string text, url1, url2;
  };
  const Case cases[] = {
      {kRead + u"?tid=9&mid=25&s=2", kRead + u"?tid=9&mid=", u"&s=2"},
      {kRead + u"?mid=25", kRead + u"?mid=", u""},
      {kRead + u"?mid=", kRead + u"?mid=", u""},
      {kRead + u"?mid=25?x=1&y=2", kRead + u"?mid=", u"?x=1&y=2"},
      {kRead + u"?mid=25#top", kRead + u"?mid=", u""},
      // "&mid=" is looked for before "?mid=", wherever each stands.
      {kRead + u"?mid=1&x=2&mid=3&z", kRead + u"?mid=1&x=2&mid=", u"&z"},
      // Only the first line of a drop counts.
      {kRead + u"?mid=25&s=2\r\n" + kRead + u"?mid=26&t=1", kRead + u"?mid=", u"&s=2"},
      {u"HTTPS://a.example/bbs/read?mid=4&s=1", u"HTTPS://a.example/bbs/read?mid=", u"&s=1"},
  };
  for (const auto& c : cases) {
    RecordingDialogs dialogs;
    const UrlDropResult result = AcceptDroppedUrl(c.text, Boards(), 0, dialogs);
    EXPECT_TRUE(result.accepted) << ToUtf8(c.text);
    EXPECT_EQ(result.url1, c.url1) << ToUtf8(c.text);
    EXPECT_EQ(result.url2, c.url2) << ToUtf8(c.text);
    EXPECT_EQ(result.from, u"1") << ToUtf8(c.text);
    EXPECT_EQ(result.board_index, -1) << ToUtf8(c.text);
    ExpectBoxes(dialogs, {}, c.text);
  }
}

// A board other than the selected one, including when none is selected (-1), sets board_index and
// shows the switch notice first. The msgstr search is case-sensitive, so "MID" and "smid" find no
// number. Then url1 is the whole first line, url2 is empty, and from is still reset.
TEST(AcceptDroppedUrlTest, SwitchesBoardsAndResetsTheFirstNumberEvenWithoutANumber) {
  const std::u16string switch_to_a = u"掲示板を掲示板Aに切り替えます";
  struct Case {
    std::u16string text;
    int selected;
    int board_index;
    std::u16string url1, url2;
    std::vector<std::pair<DialogIcon, std::u16string>> boxes;
  };
  const Case cases[] = {
      {kRead + u"?mid=25&s=2",
       1,
       0,
       kRead + u"?mid=",
       u"&s=2",
       {{DialogIcon::Information, switch_to_a}}},
      // The notice comes before the complaint about the number.
      {kRead + u"?tid=9&smid=25",
       2,
       0,
       kRead + u"?tid=9&smid=25",
       u"",
       {{DialogIcon::Information, switch_to_a},
        {DialogIcon::Information, NumberMissingText(u"掲示板A", u"mid")}}},
      {kRead + u"?MID=25",
       0,
       -1,
       kRead + u"?MID=25",
       u"",
       {{DialogIcon::Information, NumberMissingText(u"掲示板A", u"mid")}}},
      {kRead + u"?mid=25\r\n",
       -1,
       0,
       kRead + u"?mid=",
       u"",
       {{DialogIcon::Information, switch_to_a}}},
  };
  for (const auto& c : cases) {
    RecordingDialogs dialogs;
    const UrlDropResult result = AcceptDroppedUrl(c.text, Boards(), c.selected, dialogs);
    EXPECT_TRUE(result.accepted) << ToUtf8(c.text);
    EXPECT_EQ(result.board_index, c.board_index) << ToUtf8(c.text);
    EXPECT_EQ(result.from, u"1") << ToUtf8(c.text);
    EXPECT_EQ(result.url1, c.url1) << ToUtf8(c.text);
    EXPECT_EQ(result.url2, c.url2) << ToUtf8(c.text);
    ExpectBoxes(dialogs, c.boxes, c.text);
  }
}

// Only the first line is read, so b.example on the second line is never seen; no board matches and
// from stays unset.
TEST(AcceptDroppedUrlTest, AnUnknownAddressFillsTheFirstFieldOnly) {
  RecordingDialogs dialogs;
  const UrlDropResult result =
      AcceptDroppedUrl(u"http://z.example/read?mid=3&s=1\nhttp://b.example/", Boards(), 2, dialogs);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.board_index, -1);
  EXPECT_FALSE(result.from.has_value());
  EXPECT_EQ(result.url1, u"http://z.example/read?mid=3&s=1");
  EXPECT_EQ(result.url2, u"");
  ExpectBoxes(dialogs, {}, u"unknown");
}

// The placeholder matches while already selected, so board_index stays -1. from is its empty
// value, and its empty msgstr finds no number, giving the notice with empty name and msgstr.
TEST(AcceptDroppedUrlTest, ThePlaceholderEntryTakesAnyAddress) {
  RecordingDialogs dialogs;
  const UrlDropResult result =
      AcceptDroppedUrl(u"http://z.example/read?mid=3", {BoardListEntry{}}, 0, dialogs);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.board_index, -1);
  EXPECT_EQ(result.from, u"");
  EXPECT_EQ(result.url1, u"http://z.example/read?mid=3");
  EXPECT_EQ(result.url2, u"");
  ExpectBoxes(dialogs, {{DialogIcon::Information, NumberMissingText(u"", u"")}}, u"placeholder");
}

// The command line takes query addresses exactly as the window's drop does.
TEST(CommandLineUrlTest, QueryAddressesSplitAsTheDropDoes) {
  // These cover both query separators, a fragment, a second line, an uppercase scheme, a missing
  // number and a board known by its site address. With selection 2, boards A and B are switches,
  // so the notices are compared too, by count.
  const std::u16string texts[] = {
      kRead + u"?tid=9&mid=25&s=2",   kRead + u"?mid=25#top",
      kRead + u"?mid=25&s=2\r\nnext", u"HTTPS://a.example/bbs/read?mid=4&s=1",
      kRead + u"?tid=9&smid=25",      u"http://b.example/x?no=8",
  };
  for (const std::u16string& text : texts) {
    RecordingDialogs drop_dialogs, line_dialogs;
    const UrlDropResult drop = AcceptDroppedUrl(text, Boards(), 2, drop_dialogs);
    const UrlDropResult line =
        AcceptDroppedUrl(text, Boards(), 2, line_dialogs, UrlRules::CommandLine);
    EXPECT_TRUE(line.recognised) << ToUtf8(text);
    EXPECT_EQ(line.url1, drop.url1) << ToUtf8(text);
    EXPECT_EQ(line.url2, drop.url2) << ToUtf8(text);
    EXPECT_EQ(line.from, drop.from) << ToUtf8(text);
    EXPECT_EQ(line.board_index, drop.board_index) << ToUtf8(text);
    EXPECT_EQ(line_dialogs.Boxes().size(), drop_dialogs.Boxes().size()) << ToUtf8(text);
  }
}

// A board without msgstr numbers its messages in the path: the command line cuts after the "/"
// before the last number of the path and keeps what follows the number; the window's drop keeps
// its own rule for such a board.
TEST(CommandLineUrlTest, PathStyleAddressesOfABoardWithoutMsgstr) {
  // D has an empty msgstr and a message address ending in "/", so only the path rule can split its
  // addresses.
  const std::vector<BoardListEntry> boards = {
      {u"d.bbs", u"掲示板D", u"http://d.example/", u"d.example/thread/", u"", u"1"},
      {u"a.bbs", u"掲示板A", u"http://a.example/", u"a.example/bbs/read", u"mid", u"1"},
  };
  struct Case {
    std::u16string text, url1, url2;
  };
  // The cut falls at the "/" before the last number of the path, and url2 keeps everything after
  // the number, fragment included. In "/thread/77/x?n=25" the query is skipped, so the last path
  // number is 77 and url1 ends at "thread/".
  const Case cases[] = {
      {u"http://d.example/thread/77/25", u"http://d.example/thread/77/", u""},
      {u"https://d.example/thread/77/25?page=2", u"https://d.example/thread/77/", u"?page=2"},
      {u"http://d.example/thread/77/25.html#m3", u"http://d.example/thread/77/", u".html#m3"},
      {u"http://d.example/thread/77/25/", u"http://d.example/thread/77/", u"/"},
      {u"http://d.example/thread/77/25\nhttp://d.example/thread/1/2",
       u"http://d.example/thread/77/", u""},
      // The number of a query is no path number.
      {u"http://d.example/thread/77/x?n=25", u"http://d.example/thread/", u"/x?n=25"},
  };
  for (const Case& c : cases) {
    RecordingDialogs dialogs;
    const UrlDropResult result =
        AcceptDroppedUrl(c.text, boards, 0, dialogs, UrlRules::CommandLine);
    EXPECT_TRUE(result.recognised) << ToUtf8(c.text);
    EXPECT_EQ(result.url1, c.url1) << ToUtf8(c.text);
    EXPECT_EQ(result.url2, c.url2) << ToUtf8(c.text);
    EXPECT_EQ(result.from, u"1") << ToUtf8(c.text);
    ExpectBoxes(dialogs, {}, c.text);
  }

  // No number in the path: as the drop, the whole address and the number message.
  RecordingDialogs none;
  const UrlDropResult bare =
      AcceptDroppedUrl(u"http://d.example/thread/x", boards, 0, none, UrlRules::CommandLine);
  EXPECT_EQ(bare.url1, u"http://d.example/thread/x");
  ExpectBoxes(none, {{DialogIcon::Information, NumberMissingText(u"掲示板D", u"")}}, u"bare");

  RecordingDialogs drop_dialogs;
  // The drop rules do not split on a path number, so url1 keeps the whole address.
  const UrlDropResult drop =
      AcceptDroppedUrl(u"http://d.example/thread/77/25", boards, 0, drop_dialogs);
  EXPECT_EQ(drop.url1, u"http://d.example/thread/77/25");
  EXPECT_EQ(drop.url2, u"");
}

// No board recognises the address: the command line still splits it, at its last "=", else
// before the last number of its path, else after its last "/"; the caller names the board used.
TEST(CommandLineUrlTest, AnUnknownAddressIsSplitAsBestItCanBe) {
  struct Case {
    std::u16string text, url1, url2;
  };
  const Case cases[] = {
      {u"http://z.example/read.cgi?bbs=1&key=9&st=25", u"http://z.example/read.cgi?bbs=1&key=9&st=",
       u""},
      {u"https://z.example/read?no=25&s=2", u"https://z.example/read?no=25&s=", u""},
      {u"https://z.example/t/77/25", u"https://z.example/t/77/", u""},
      {u"http://z.example/t/77/25.html", u"http://z.example/t/77/", u".html"},
      {u"http://z.example/topic", u"http://z.example/", u""},
      {u"http://z.example", u"http://z.example", u""},
      {u"http://127.0.0.1:8480/t/5\r\n", u"http://127.0.0.1:8480/t/", u""},
  };
  // Selection 1 plays no part; an unrecognised address leaves board_index -1, from unset and no
  // box.
  for (const Case& c : cases) {
    RecordingDialogs dialogs;
    const UrlDropResult result =
        AcceptDroppedUrl(c.text, Boards(), 1, dialogs, UrlRules::CommandLine);
    EXPECT_TRUE(result.accepted) << ToUtf8(c.text);
    EXPECT_FALSE(result.recognised) << ToUtf8(c.text);
    EXPECT_EQ(result.board_index, -1) << ToUtf8(c.text);
    EXPECT_FALSE(result.from.has_value()) << ToUtf8(c.text);
    EXPECT_EQ(result.url1, c.url1) << ToUtf8(c.text);
    EXPECT_EQ(result.url2, c.url2) << ToUtf8(c.text);
    ExpectBoxes(dialogs, {}, c.text);
  }
}

}  // namespace
}  // namespace threadminder
