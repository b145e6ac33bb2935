/*
 * Tests LoadBoardDefinition on Shift_JIS definition files with [basic], [itemN], [changewordN] and
 * [cut] sections. Values are checked in a fixed order. At the first bad one, exactly one error
 * dialog is shown and no definition is returned. Expected messages join a first line, naming the
 * key and value, and a second line, giving the allowed values, with CR LF. A table of cases runs
 * through a fixture that writes the file and records dialogs. Further tests check the stored
 * values, the defaults, the saturation of cut values and SpecialFlag.
 */
#include "core/board_definition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/app_info.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/number.h"

namespace threadminder {
namespace {

using namespace std::string_literals;
using testing::RecordingDialogs;
using testing::TempDir;

// The two lines are joined with CR LF, as the dialog text holds them.
std::u16string Message(std::u16string_view first, std::u16string_view second) {
  return std::u16string(first) + u"\r\n" + std::u16string(second);
}

// Each second line is shared by every message for its key, so a case only varies the first line.
const std::u16string kKetaSecond = u"0～20の範囲で指定してください";
const std::u16string kCharSecond =
    u"文字コード変換(0:ECU->SJIS, 1:無変換(最初からSJISの時), "
    u"2:JIS->SJISのいずれかを指定してください";
const std::u16string kItemCntSecond = u"1～10の範囲で指定してください";
const std::u16string kPrioritySecond = u"0か1を指定してください";
const std::u16string kCntSecond = u"-10000～10000の範囲(0を除く)で指定してください";
const std::u16string kChangeSecond = u"0～100の範囲で指定してください";
const std::u16string kSecondsSecond = u"0～60の間で指定してください";

// Keta, Char, ItemCnt, Priority and Cnt show the value as the file wrote it. The cases pass
// ChangeCnt, Wait and Retry the number as read, such as 101 for " 1 01x".
std::u16string Keta(std::u16string_view v) {
  return Message(u"メッセージ番号の桁数が不正です[basic] msg_keta=" + std::u16string(v),
                 kKetaSecond);
}
std::u16string Char(std::u16string_view v) {
  return Message(u"文字コード変換が不正です[basic] charchange=" + std::u16string(v), kCharSecond);
}
std::u16string ItemCnt(std::u16string_view v) {
  return Message(u"取得アイテム数が不正です[basic] item_cnt=" + std::u16string(v), kItemCntSecond);
}
// Item messages carry the 1-based number of the [itemN] section.
std::u16string Priority(int n, std::u16string_view v) {
  return Message(u"[item" + FromUtf8(std::to_string(n)) + u"] priority が不正です。 設定値=" +
                     std::u16string(v),
                 kPrioritySecond);
}
std::u16string Cnt(int n, std::u16string_view v) {
  return Message(
      u"[item" + FromUtf8(std::to_string(n)) + u"] cnt が不正です。 設定値=" + std::u16string(v),
      kCntSecond);
}
std::u16string ChangeCnt(std::u16string_view v) {
  return Message(u"置き換え文字列数が不正です[basic] changeword_cnt=" + std::u16string(v),
                 kChangeSecond);
}
std::u16string Wait(std::u16string_view v) {
  return Message(u"ウェイトの設定が不正です[basic] wait=" + std::u16string(v), kSecondsSecond);
}
std::u16string Retry(std::u16string_view v) {
  return Message(u"ビジー時の再試行間隔が不正です[basic] retrysec=" + std::u16string(v),
                 kSecondsSecond);
}

// One table row: the file text and the single expected message.
struct CheckCase {
  const char* name;
  std::u16string file;      // written as Shift_JIS
  std::u16string expected;  // the message shown, or empty when the definition loads
};

// [basic] with one item, the smallest definition that loads; a case adds its own lines.
std::u16string Basic(std::u16string_view lines) {
  return u"[basic]\r\n" + std::u16string(lines) + u"\r\n";
}
// item_cnt=1 with no item section is the least that loads, so only the lines a case adds can fail.
std::u16string OneItem(std::u16string_view lines) {
  return Basic(u"item_cnt=1\r\n" + std::u16string(lines));
}

// The text an infinite number formats to, for the keys whose message shows the number read
// (changeword_cnt, wait) rather than the text written (1e999).
const std::u16string kInf = FormatNumber(std::numeric_limits<double>::infinity());

// Values are read as numbers: non-numeric text and empty values read as 0. msg_keta, charchange,
// item_cnt, priority and cnt must be whole and within range, so 20.4 and 0.5 fail. changeword_cnt=
// 1 01x reads as 101, and wait=-1abc reads as -1. [basic] checks run msg_keta, charchange,
// item_cnt, changeword_cnt, wait, retrysec in that order. Items run from 1 to item_cnt, with
// priority before cnt.
const CheckCase kCheckCases[] = {
    {"smallest valid", OneItem(u""), u""},
    {"msg_keta 20", OneItem(u"msg_keta=20"), u""},
    {"msg_keta 0", OneItem(u"msg_keta=0"), u""},
    {"msg_keta 21", OneItem(u"msg_keta=21"), Keta(u"21")},
    {"msg_keta -1", OneItem(u"msg_keta=-1"), Keta(u"-1")},
    {"msg_keta 20.4 is outside", OneItem(u"msg_keta=20.4"), Keta(u"20.4")},
    {"msg_keta non-numeric reads as 0", OneItem(u"msg_keta=abc"), u""},
    {"msg_keta beyond 16 bits", OneItem(u"msg_keta=70000"), Keta(u"70000")},
    {"msg_keta beyond any integer", OneItem(u"msg_keta=1e300"), Keta(u"1e300")},
    {"msg_keta infinite", OneItem(u"msg_keta=1e999"), Keta(u"1e999")},
    {"charchange 2", OneItem(u"charchange=2"), u""},
    {"charchange 3", OneItem(u"charchange=3"), Char(u"3")},
    {"charchange -0.5", OneItem(u"charchange=-0.5"), Char(u"-0.5")},
    {"item_cnt missing shows the default", Basic(u"msg_keta=3"), ItemCnt(u"0")},
    {"item_cnt empty shows nothing", Basic(u"item_cnt="), ItemCnt(u"")},
    {"item_cnt 11", Basic(u"item_cnt=11"), ItemCnt(u"11")},
    {"item_cnt 0.9", Basic(u"item_cnt=0.9"), ItemCnt(u"0.9")},
    {"item_cnt beyond 16 bits", Basic(u"item_cnt=65537"), ItemCnt(u"65537")},
    {"item_cnt infinite", Basic(u"item_cnt=-1e999"), ItemCnt(u"-1e999")},
    {"checks run in order", Basic(u"item_cnt=0\r\ncharchange=9\r\nmsg_keta=99"), Keta(u"99")},
    {"priority 1", OneItem(u"[item1]\r\npriority=1"), u""},
    {"priority empty reads as 0", OneItem(u"[item1]\r\npriority="), u""},
    {"items are checked in order",
     Basic(u"item_cnt=3\r\n[item3]\r\npriority=2\r\n[item1]\r\npriority=-1"), Priority(1, u"-1")},
    {"priority of the third item", Basic(u"item_cnt=3\r\n[item3]\r\npriority=2"),
     Priority(3, u"2")},
    {"priority 0.5", OneItem(u"[item1]\r\npriority=0.5"), Priority(1, u"0.5")},
    {"cnt -10000", OneItem(u"[item1]\r\ncnt=-10000"), u""},
    {"cnt 10000", OneItem(u"[item1]\r\ncnt=10000"), u""},
    {"cnt 0", OneItem(u"[item1]\r\ncnt=0"), Cnt(1, u"0")},
    {"cnt 10001", OneItem(u"[item1]\r\ncnt=10001"), Cnt(1, u"10001")},
    {"cnt empty reads as 0", OneItem(u"[item1]\r\ncnt="), Cnt(1, u"")},
    {"cnt infinite", OneItem(u"[item1]\r\ncnt=1e999"), Cnt(1, u"1e999")},
    {"priority is checked before cnt", OneItem(u"[item1]\r\ncnt=0\r\npriority=3"),
     Priority(1, u"3")},
    {"item section beyond item_cnt is not read", OneItem(u"[item2]\r\ncnt=0"), u""},
    {"changeword_cnt 100", OneItem(u"changeword_cnt=100"), u""},
    {"changeword_cnt 101 shows the number", OneItem(u"changeword_cnt=101"), ChangeCnt(u"101")},
    {"changeword_cnt shows the number read", OneItem(u"changeword_cnt= 1 01x"), ChangeCnt(u"101")},
    {"changeword_cnt infinite", OneItem(u"changeword_cnt=1e999"), ChangeCnt(kInf)},
    {"wait 60", OneItem(u"wait=60"), u""},
    {"wait 60.5", OneItem(u"wait=60.5"), Wait(u"60.5")},
    {"wait -1", OneItem(u"wait=-1abc"), Wait(u"-1")},
    {"wait infinite", OneItem(u"wait=1e999"), Wait(kInf)},
    {"retrysec 61 with a valid wait", OneItem(u"wait=5\r\nretrysec=61"), Retry(u"61")},
    {"wait is checked before retrysec", OneItem(u"wait=61\r\nretrysec=61"), Wait(u"61")},
    {"cut values are not checked", OneItem(u"[cut]\r\nbf=1e999\r\naf=-5"), u""},
};

// Every Load and LoadBytes call writes the same board.bbs in the fixture's folder, so each
// replaces the previous file; dialogs_ keeps accumulating until cleared.
class BoardDefinitionTest : public ::testing::Test {
 protected:
  std::optional<BoardDefinition> Load(std::u16string_view content) {
    dir_.Write("board.bbs", EncodeSjis(content));
    return LoadBoardDefinition(dir_.dir() + u"board.bbs", dialogs_);
  }
  std::optional<BoardDefinition> LoadBytes(const std::string& bytes) {
    dir_.Write("board.bbs", bytes);
    return LoadBoardDefinition(dir_.dir() + u"board.bbs", dialogs_);
  }
  // Requires exactly one dialog: a plain message with the app name as title and the error icon.
  void ExpectOnlyMessage(std::u16string_view text) {
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, RecordingDialogs::Kind::Message);
    EXPECT_EQ(dialogs_.shown[0].title, kAppName);
    EXPECT_EQ(dialogs_.shown[0].icon, DialogIcon::Error);
    EXPECT_EQ(dialogs_.shown[0].text, text);
  }

  TempDir dir_;
  RecordingDialogs dialogs_;
};

TEST_F(BoardDefinitionTest, ChecksEveryValueInOrder) {
  for (const CheckCase& c : kCheckCases) {
    SCOPED_TRACE(c.name);
    // Dialogs are cleared per case because the fixture is shared by the whole loop.
    dialogs_.shown.clear();
    std::optional<BoardDefinition> def = Load(c.file);
    if (c.expected.empty()) {
      EXPECT_TRUE(def.has_value());
      EXPECT_TRUE(dialogs_.shown.empty());
    } else {
      EXPECT_FALSE(def.has_value());
      ExpectOnlyMessage(c.expected);
    }
  }
}

// Any file from which item_cnt cannot be read fails the item_cnt check with its default of 0. That
// covers an empty, binary or truncated file, or the key in a differently named section.
TEST_F(BoardDefinitionTest, FilesThatCannotBeUsedFailAtItemCnt) {
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"binary", "\0\x01\xff\xfe[basic]\0item_cnt=3\x81"s},
      {"truncated inside the item_cnt line", "[basic]\r\nmsg_keta=2\r\nitem_c"},
      {"item_cnt in another section", "[basics]\r\nitem_cnt=5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.shown.clear();
    EXPECT_FALSE(LoadBytes(c.bytes).has_value());
    ExpectOnlyMessage(ItemCnt(u"0"));
  }
  dialogs_.shown.clear();
  // A missing file is not reported differently: it gets the same item_cnt message.
  EXPECT_FALSE(LoadBoardDefinition(dir_.dir() + u"missing.bbs", dialogs_).has_value());
  ExpectOnlyMessage(ItemCnt(u"0"));
}

TEST_F(BoardDefinitionTest, StoresWhatItRead) {
  std::optional<BoardDefinition> def = Load(
      u"[basic]\r\n"
      u"msg_keta=2.5\r\ncharchange=1.5\r\nitem_cnt=10\r\nspecial=01\r\n"
      u"changeword_cnt=2\r\ncrlftab_neglect=1.0\r\nwait=0.25\r\nbusy=混雑\r\nretrysec=60\r\n"
      u"[item1]\r\nname=タイトル\r\nbf_from=<t>\r\nbf_to=b\r\naf_from=</t>\r\naf_to=a\r\n"
      u"attr=<@TITLE>\r\npriority=1\r\ncnt=-2\r\n"
      u"[item2]\r\nname=本文\r\n"
      u"[item3]\r\nname=題名\r\n"
      u"[item4]\r\nname=投稿年月日\r\n"
      u"[item5]\r\nname=最大メッセージ数\r\n"
      u"[item6]\r\nname=本文\r\n"
      u"[item11]\r\nname=タイトル\r\n"
      u"[changeword1]\r\nbf=<BR>\r\naf=\\n\r\ntiming=1\r\n"
      u"[changeword2]\r\nbf=x\r\n"
      u"[cut]\r\nbf=3.5\r\naf=2\r\ncheckword=<body>\r\n");
  ASSERT_TRUE(def.has_value());
  EXPECT_TRUE(dialogs_.shown.empty());
  // Fractional values round half to even: msg_keta 2.5 becomes 2, charchange 1.5 becomes 2, and
  // cut bf 3.5 further down becomes 4. These pass their checks, while 20.4 and 0.9 in the table do
  // not.
  EXPECT_EQ(def->msg_keta, 2);
  EXPECT_EQ(def->charchange, 2);
  EXPECT_EQ(def->item_cnt, 10);
  EXPECT_EQ(def->special, u"01");
  // items always has item_cnt entries, whatever item sections the file holds.
  ASSERT_EQ(def->items.size(), 10u);
  const ItemRule& first = def->items[0];
  EXPECT_EQ(first.name, u"タイトル");
  EXPECT_EQ(first.bf_from, u"<t>");
  EXPECT_EQ(first.bf_to, u"b");
  EXPECT_EQ(first.af_from, u"</t>");
  EXPECT_EQ(first.af_to, u"a");
  EXPECT_EQ(first.attr, u"<@TITLE>");
  // priority and cnt are kept as text, unlike the [basic] numbers.
  EXPECT_EQ(first.priority, u"1");
  EXPECT_EQ(first.cnt, u"-2");
  // A missing item section loads as an item with the defaults.
  const ItemRule& missing = def->items[9];
  EXPECT_EQ(missing.name, u"");
  EXPECT_EQ(missing.priority, u"0");
  EXPECT_EQ(missing.cnt, u"1");

  // Each of these indexes is the 0-based position of the item whose name matches. Items beyond
  // item_cnt are not read, and when two items match, the later one wins.
  EXPECT_EQ(def->title_item, 0);  // item11 is beyond item_cnt
  EXPECT_EQ(def->body_item, 5);   // the later of two
  EXPECT_EQ(def->subject_item, 2);
  EXPECT_EQ(def->postdate_item, 3);
  EXPECT_EQ(def->maxmsg_item, 4);

  EXPECT_EQ(def->changeword_cnt, 2);
  ASSERT_EQ(def->changewords.size(), 2u);
  EXPECT_EQ(def->changewords[0].bf, u"<BR>");
  EXPECT_EQ(def->changewords[0].af, u"\\n");
  EXPECT_EQ(def->changewords[0].timing, u"1");
  // A missing af reads as empty and a missing timing as 0.
  EXPECT_EQ(def->changewords[1].af, u"");
  EXPECT_EQ(def->changewords[1].timing, u"0");
  // crlftab_neglect is kept as text, but "1.0" comes back as "1", so it is rewritten as the number
  // read.
  EXPECT_EQ(def->crlftab_neglect, u"1");
  // wait keeps its fraction, unlike the whole-number keys.
  EXPECT_EQ(def->wait, 0.25);
  EXPECT_EQ(def->busy, u"混雑");
  EXPECT_EQ(def->retrysec, 60);
  EXPECT_EQ(def->cut_bf, 4);
  EXPECT_EQ(def->cut_af, 2);
  EXPECT_EQ(def->cut_checkword, u"<body>");
}

// -1 in the *_item fields means that no item carries that name.
TEST_F(BoardDefinitionTest, DefaultsOfTheOptionalValues) {
  std::optional<BoardDefinition> def = Load(OneItem(u""));
  ASSERT_TRUE(def.has_value());
  EXPECT_EQ(def->msg_keta, 0);
  EXPECT_EQ(def->charchange, 0);
  EXPECT_TRUE(def->changewords.empty());
  EXPECT_EQ(def->crlftab_neglect, u"0");
  EXPECT_EQ(def->wait, 0);
  EXPECT_EQ(def->retrysec, 0);
  EXPECT_EQ(def->cut_bf, 0);
  EXPECT_EQ(def->cut_af, 0);
  EXPECT_EQ(def->title_item, -1);
  EXPECT_EQ(def->subject_item, -1);
  EXPECT_EQ(def->body_item, -1);
  EXPECT_EQ(def->postdate_item, -1);
  EXPECT_EQ(def->maxmsg_item, -1);
}

// Values beyond 32 bits clamp to the int32 limits instead of failing, since cut values are never
// checked.
TEST_F(BoardDefinitionTest, CutValuesSaturate) {
  std::optional<BoardDefinition> def = Load(OneItem(u"[cut]\r\nbf=1e20\r\naf=-1e20"));
  ASSERT_TRUE(def.has_value());
  EXPECT_EQ(def->cut_bf, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(def->cut_af, std::numeric_limits<std::int32_t>::min());
}

// Flag n is on only when the n-th character, counted from 1, is the ASCII digit 1. An n of 0 or
// less, one past the end, another digit or a full-width 1 all give off.
TEST(SpecialFlagTest, CharacterNIsOne) {
  struct {
    std::u16string_view special;
    int n;
    bool on;
  } cases[] = {
      {u"", 1, false},  {u"1", 1, true},   {u"01", 2, true}, {u"01", 1, false}, {u"11", 3, false},
      {u"1", 0, false}, {u"1", -1, false}, {u"2", 1, false}, {u"１", 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpecialFlag(c.special, c.n), c.on) << ToUtf8(c.special) << " flag " << c.n;
  }
}

}  // namespace
}  // namespace threadminder
