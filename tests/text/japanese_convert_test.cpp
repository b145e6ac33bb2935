/*
 * Checks the Japanese converters by comparing each result with the UTF-16 text DecodeSjis gives
 * for an expected Shift_JIS byte string, so every case is written in bytes rather than characters.
 * JisToSjis is tried on the ESC $ B kanji mode, the escapes that end it, and input that is cut
 * short or out of range. EucToSjis is tried on kanji pairs, the 0x8E half-width katakana prefix
 * and the three-byte 0x8F form. DecodePage is checked for the converter each mode number picks,
 * and midbin for cutting text by Shift_JIS byte positions.
 */
#include "text/japanese_convert.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp932.h"

namespace threadminder {
namespace {

// One table row: a label printed on failure, the raw input bytes, and the Shift_JIS bytes the
// result is measured against once they are decoded.
struct ConvertCase {
  const char* name;
  std::string input;
  std::string sjis;  // the Shift_JIS bytes the converter should build
};

TEST(JisToSjis, ConvertsRowAndCell) {
  // Every escape is three bytes: ESC $ B starts reading pairs, and ESC ( B or ESC ( J returns to
  // single bytes. In the row "second escape in a row", the ESC byte is kept and the "(B" after it
  // is read as a kanji pair.
  const ConvertCase cases[] = {
      {"kanji between escapes", "\x1b$B\x30\x21\x1b(B", "\x88\x9f"},
      {"even row", "\x1b$B\x24\x22", "\x82\xa0"},
      {"odd row", "\x1b$B\x25\x22", "\x83\x41"},
      {"odd row trail moved past 0x7F", "\x1b$B\x21\x60", "\x81\x80"},
      {"ESC ( J also ends kanji", "\x1b$B\x30\x21\x1b(Jab",
       "\x88\x9f"
       "ab"},
      {"second escape in a row is data", "\x1b$B\x1b(B\x30\x21", "\x1b\x84\xc0\x88\x9f"},
      {"CR LF pass through in kanji mode", "\x1b$B\x30\x21\r\n\x30\x21", "\x88\x9f\r\n\x88\x9f"},
      {"no escapes keeps Shift_JIS",
       "\x88\x9f"
       "abc\xb1\x82\xa0",
       "\x88\x9f"
       "abc\xb1\x82\xa0"},
      {"odd-length ASCII keeps its last byte", "abc", "abc"},
      {"one byte", "a", "a"},
      {"empty", "", ""},
      {"unrecognised escape is data", "\x1b$@ab", "\x1b$@ab"},
      {"text after ending escape", "\x1b$B\x30\x21\x1b(Bxy", "\x88\x9fxy"},
  };
  for (const ConvertCase& c : cases) {
    // Both sides are UTF-16 text, so the expected bytes pass through DecodeSjis before the
    // comparison.
    EXPECT_EQ(JisToSjis(c.input), DecodeSjis(c.sjis)) << c.name;
  }
}

// Bytes whose arithmetic leaves 0..255 become ・ and cost two bytes; escapes that do not fit
// before the end are data; nothing is read past the end.
TEST(JisToSjis, MendsBrokenInput) {
  // A bad lead such as 0x9F gives the Shift_JIS dot 0x81 0x45 and uses up both of its bytes, so
  // the pair after it still converts. The pair 0x9E 0x81 is the last one whose result, 0xFF 0xFF,
  // still fits in a byte.
  const ConvertCase cases[] = {
      {"lead byte 0x9F in kanji mode", "\x1b$B\x9f\x21\x30\x21", "\x81\x45\x88\x9f"},
      {"lead byte 0xFF in kanji mode", "\x1b$B\xff\xff", "\x81\x45"},
      {"trail 0x82 after even lead", "\x1b$B\x30\x82\x30\x21", "\x81\x45\x88\x9f"},
      {"trail 0xE0 after odd lead", "\x1b$B\x31\xe0\x30\x21", "\x81\x45\x88\x9f"},
      {"highest good pair", "\x1b$B\x9e\x81", "\xff\xff"},
      {"kanji escape as the last three bytes", "ab\x1b$B", "ab"},
      {"kanji escape then one byte", "\x1b$Bx", "x"},
      {"ending escape as the last three bytes", "\x1b$B\x30\x21\x1b(B", "\x88\x9f"},
      {"escape in the last two bytes", "ab\x1b$", "ab\x1b$"},
      {"escape as the last byte", "ab\x1b", "ab\x1b"},
  };
  for (const ConvertCase& c : cases) {
    EXPECT_EQ(JisToSjis(c.input), DecodeSjis(c.sjis)) << c.name;
  }
}

// After 0x8E, a katakana byte becomes its full-width form. The voiced and semi-voiced marks become
// separate full-width marks and are not merged into the kana before them.
TEST(EucToSjis, ConvertsAndWidensKatakana) {
  const ConvertCase cases[] = {
      {"kanji", "\xb0\xa1", "\x88\x9f"},
      {"mixed",
       "a\xb0\xa1"
       "b\xa4\xa2",
       "a\x88\x9f"
       "b\x82\xa0"},
      {"half-width A", "\x8e\xb1", "\x83\x41"},
      {"voiced mark stays its own character", "\x8e\xb3\x8e\xde", "\x83\x45\x81\x4a"},
      {"semi-voiced mark", "\x8e\xca\x8e\xdf", "\x83\x6e\x81\x4b"},
      {"punctuation", "\x8e\xa1\x8e\xa2\x8e\xa3\x8e\xa4\x8e\xa5",
       "\x81\x42\x81\x75\x81\x76\x81\x41\x81\x45"},
      {"wo and n", "\x8e\xa6\x8e\xdd", "\x83\x92\x83\x93"},
      {"odd-length ASCII keeps its last byte", "abc", "abc"},
      {"JIS X 0212 is three bytes", "\x8f\xa1\xa1", "\x81\x45"},
      {"empty", "", ""},
  };
  for (const ConvertCase& c : cases) {
    EXPECT_EQ(EucToSjis(c.input), DecodeSjis(c.sjis)) << c.name;
  }
}

TEST(EucToSjis, BadKatakanaByteBecomesDotAndCostsTwoBytes) {
  // The bad byte after 0x8E is used up along with the prefix, so only the following z's remain.
  EXPECT_EQ(EucToSjis("\x8e\x41z"), u"・z");
  EXPECT_EQ(EucToSjis("\x8e\xe0zz"), u"・zz");
  EXPECT_EQ(EucToSjis("a\x8e"), u"a・");  // a lone last byte that does not decode
}

// A JIS X 0212 character right before a marker used to swallow the marker's '<'.
TEST(EucToSjis, JisX0212TakesThreeBytesAndKeepsTheNextMarker) {
  // The 0x8F form uses exactly three bytes and gives one dot, so the '<' right after it still
  // begins the tag.
  EXPECT_EQ(EucToSjis("\x8f\xb0\xa1<b>"), u"・<b>");
  EXPECT_EQ(EucToSjis("\xb0\xa1\x8f\xa2\xaf\xb0\xa1"), u"亜・亜");
  // Without two bytes after it, 0x8F is taken in a pair as before.
  EXPECT_EQ(EucToSjis("a\x8f\xa1"), DecodeSjis("a\x78\x40"));
}

TEST(DecodePage, ChoosesTheConverter) {
  const std::string euc = "\xb0\xa1";
  const std::string jis = "\x1b$B\x30\x21\x1b(B";
  // In these checks, mode 0 reads EUC-JP, 1 keeps Shift_JIS, and both 2 and 7 read the JIS
  // escapes.
  EXPECT_EQ(DecodePage(euc, 0), u"亜");
  EXPECT_EQ(DecodePage("\x88\x9f", 1), u"亜");
  EXPECT_EQ(DecodePage(jis, 2), u"亜");
  EXPECT_EQ(DecodePage(jis, 7), u"亜");
}

// start and length count Shift_JIS bytes from 1; an empty result is the text for no match.
struct MidbinCase {
  std::u16string value;
  long long start;
  long long length;
  std::u16string expected;
};

TEST(Midbin, CutsByShiftJisBytes) {
  // In Shift_JIS, "(" is byte 11, 土 takes bytes 12 and 13, and ")" is byte 14. The "  abc  " and "
  // " rows show that outer spaces are dropped before counting, and a start past the end gives
  // empty text.
  const std::u16string dat = u"2001/02/03(土) 12:34";
  const MidbinCase cases[] = {
      {dat, 5, 1, u"/"},         {dat, 11, 1, u"("},
      {dat, 13, 1, u""},  // the second byte of 土 includes it, but it needs two bytes
      {dat, 12, 2, u"土"},       {dat, 13, 2, u"土"},
      {dat, 14, 1, u")"},        {dat, 1, 4, u"2001"},
      {dat, 15, 100, u" 12:34"}, {u"  abc  ", 2, 1, u"b"},
      {u"abc", 0, 2, u"ab"},     {u"abc", 2, 0, u""},
      {u"abc", 9, 3, u""},       {u"   ", 1, 3, u""},
      {u"aé", 2, 1, u"é"},  // '?' in Shift_JIS: one byte
  };
  for (const MidbinCase& c : cases) {
    EXPECT_EQ(midbin(c.value, c.start, c.length), c.expected)
        << ToUtf8(c.value) << " " << c.start << " " << c.length;
  }
}

}  // namespace
}  // namespace threadminder
