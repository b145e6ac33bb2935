/*
 * Tests CheckFileName, which decides whether a path's file name is usable and reports the first
 * offending part, and MakeFileName, which turns a topic title into a file name. MakeFileName swaps
 * in look-alike characters, spells out device names, uses a date-time stamp when nothing usable is
 * left, and shortens names within a UTF-8 byte budget. The fixture gives one fixed time and the
 * stamp MakeFileName should make from it.
 */
#include "text/file_name.h"

#include <gtest/gtest.h>

#include "text/cp932.h"

namespace threadminder {
namespace {

// Only the last path component is checked, so a colon or "aux" in a folder is fine. Characters are
// tested in a fixed order, not by position: "*" is reported before an earlier "?". Blank input
// reports (未入力). A device name before the first dot is matched in any case and reported in
// capitals, ahead of other problems. A character Shift_JIS cannot hold, or would store as another
// character (¥, U+301C), is itself the offender.
TEST(CheckFileName, ReportsTheFirstProblemInOrder) {
  struct Case {
    std::u16string path;
    std::u16string offending;  // empty: acceptable
  } cases[] = {
      {u"   ", u"(未入力)"},
      {u"", u"(未入力)"},
      {u"/data/log.html", u""},
      {u"log.html", u""},
      {u"/data/a:b.html", u":"},
      {u"/da:ta/x.html", u""},  // a colon in the folder part is allowed
      {u"/data/x\\y.html", u"\\"},
      {u"/data/x/y.html", u""},
      {u"/data/a?b*.html", u"*"},  // "*" is tested before "?"
      {u"/data/a,b", u","},
      {u"/data/a<b", u"<"},
      {u"/data/a>b", u">"},
      {u"/data/a|b", u"|"},
      {u"/data/a?b", u"?"},
      {u"/data/a\"b", u"\""},
      {u"/data/a\tb", u"(タブ)"},
      {u"/data/a\nb", u"(ラインフィード)"},
      {u"/data/a\rb", u"(キャリッジリターン)"},
      {u"/data/\\a:b", u"\\"},
      {u"/data/a:b\"", u":"},
      {u"/data/aux", u"AUX"},
      {u"/data/AUX.html", u"AUX"},
      {u"/data/Aux.txt", u"AUX"},
      {u"/data/AUXILIARY.html", u""},
      {u"/data/MYAUX.html", u""},
      {u"/data/CON1.txt", u""},
      {u"/data/con", u"CON"},
      {u"/data/prn.x", u"PRN"},
      {u"/data/Nul.log", u"NUL"},
      {u"/aux/x.html", u""},
      {u"/data/café.html", u"é"},
      {u"/data/x😀.html", u"😀"},
      // Written into the settings as the bytes of another character, it would name another file.
      {u"/data/a¥b.html", u"¥"},
      {u"/data/a\u301cb.html", u"\u301c"},
      {u"/data/a\uff5eb.html", u""},
      {u"/data/AUX.é", u"AUX"},  // the device name comes first
      {u"/データ/ログ.html", u""},
  };
  for (const Case& c : cases) {
    // Starting from "unset" shows that CheckFileName writes the out value even for an acceptable
    // name, where it sets it to empty.
    std::u16string offending = u"unset";
    EXPECT_EQ(CheckFileName(c.path, &offending), c.offending.empty()) << ToUtf8(c.path);
    EXPECT_EQ(offending, c.offending) << ToUtf8(c.path);
  }
  // The call without an out pointer gives the same verdict.
  EXPECT_TRUE(CheckFileName(u"/data/log.html"));
  EXPECT_FALSE(CheckFileName(u"/data/a*b"));
}

class MakeFileNameTest : public ::testing::Test {
 protected:
  const DateTime now_{2001, 2, 3, 4, 5, 6};
  const std::u16string stamp_ = u"20010203-040506";
};

// Characters a file name cannot hold become full-width look-alikes, and tab, quote, CR and LF
// become words, a CR LF pair giving "CRLF". Other control characters are dropped, while spaces,
// leading dots and full-width text are kept.
TEST_F(MakeFileNameTest, ReplacesWithLookAlikes) {
  struct Case {
    std::u16string title, expected;
  } cases[] = {
      {u"Q&A: what?", u"Q&A： what？"},
      {u"a\tb", u"aTABb"},
      {u"a\r\nb", u"aCRLFb"},
      {u"say \"hi\"", u"say QUOTEhiQUOTE"},
      {u"a/b", u"a／b"},
      {u"a\\b", u"a＼b"},  // no folder part either way
      {u"*,<>|", u"＊，＜＞｜"},
      {u"a\x01"
       u"b\x7f"
       u"c\x1b",
       u"abc"},  // other control characters are dropped
      {u"  padded  ", u"  padded  "},
      {u"..a", u"..a"},
      {u"スレッド　題名", u"スレッド　題名"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeFileName(c.title, now_), c.expected) << ToUtf8(c.title);
  }
}

// The part of the title before the first dot that is a device name gets dashes between its
// letters, keeping their case; names that only contain a device name, like CONTENT or MYAUX, are
// left alone.
TEST_F(MakeFileNameTest, MakesDeviceNamesSafe) {
  struct Case {
    std::u16string title, expected;
  } cases[] = {
      {u"AUX", u"A-U-X"},         {u"AUX.log", u"A-U-X.log"},   {u"NUL", u"N-U-L"},
      {u"CON.AUX", u"C-O-N.AUX"}, {u"AUX.AUX", u"A-U-X.A-U-X"}, {u"aux", u"a-u-x"},
      {u"Nul.x", u"N-u-l.x"},     {u"aux.AUX", u"a-u-x.A-U-X"}, {u"prn", u"p-r-n"},
      {u"CONTENT", u"CONTENT"},   {u"MYAUX", u"MYAUX"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeFileName(c.title, now_), c.expected) << ToUtf8(c.title);
  }
}

// Titles that are empty, or hold only spaces, dots and control characters once those are dropped,
// get the time stamp instead.
TEST_F(MakeFileNameTest, StampsTitlesThatLeaveNoName) {
  for (std::u16string title :
       {u"", u"   ", u".", u"..", u"...", u".\x01.", u"\x01\x02", u" \x01 "}) {
    EXPECT_EQ(MakeFileName(title, now_), stamp_) << ToUtf8(title);
  }
}

TEST_F(MakeFileNameTest, ShortensWithoutCuttingACharacter) {
  // The budget is counted in UTF-8 bytes: the maximum name length less a reserved margin.
  const std::size_t budget = kFileNameMaxBytes - kFileNameReserveBytes;
  struct Case {
    std::u16string title;
  } cases[] = {
      {std::u16string(300, u'a')},
      {std::u16string(300, u'あ')},
      {[] {
        std::u16string s = u"x";
        for (int i = 0; i < 100; ++i) s += u"😀";
        return s;
      }()},
  };
  for (const Case& c : cases) {
    std::u16string name = MakeFileName(c.title, now_);
    std::string utf8 = ToUtf8(name);
    EXPECT_LE(utf8.size(), budget);
    // Staying above budget − 4 shows the cut removes less than one extra character, since no
    // character takes more than four UTF-8 bytes. For example, 300 'あ' of three bytes each must
    // stop at a multiple of three.
    EXPECT_GT(utf8.size(), budget - 4);
    // The name must be an unchanged prefix of the title, so shortening only removes characters
    // from the end.
    EXPECT_EQ(c.title.compare(0, name.size(), name), 0);
    EXPECT_EQ(FromUtf8(utf8), name);  // no half of a surrogate pair left over
  }
}

}  // namespace
}  // namespace threadminder
