#include "text/cp932.h"

#include <gtest/gtest.h>

#include <string>

#include "text/path_text.h"

namespace threadminder {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

TEST(DecodeSjis, DecodesAndMarksBadBytes) {
  const DecodeCase cases[] = {
      {"ascii", "abc<>\\~", u"abc<>\\~"},
      {"kanji", "\x88\x9f\x82\xa0", u"亜あ"},
      {"half-width katakana", "\xb1\xdf", u"ｱﾟ"},
      {"middle dot", "\x81\x45", u"・"},
      {"NEC extension", "\x87\x40", u"①"},
      {"lone 0x80", "a\x80z", u"a・z"},
      {"0xA0 and 0xFD..0xFF", "\xa0\xfd\xfe\xff", u"・・・・"},
      {"lead byte at the end", "ab\x88", u"ab・"},
      {"lead byte before a control byte", "\x88\r\n", u"・\r\n"},
      {"unassigned pair of high bytes is one character",
       "\x85\x9f"
       "a",
       u"・a"},
      {"ASCII after an unassigned lead survives", "\x85\x40\x88\x9f", u"・@亜"},
      {"empty", "", u""},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeSjis(c.bytes), c.text) << c.name;
  }
}

TEST(EncodeSjis, WritesQuestionMarkForWhatItCannotHold) {
  EXPECT_EQ(EncodeSjis(u"亜あｱa・"),
            "\x88\x9f\x82\xa0\xb1"
            "a\x81\x45");
  EXPECT_EQ(EncodeSjis(u"café"), "caf?");
  EXPECT_EQ(EncodeSjis(u"x😀y"), "x??y");  // each half of the pair
  EXPECT_EQ(EncodeSjis(u"\u301c"), "\x81\x60");
  EXPECT_FALSE(SjisCanHold(u'é'));
  EXPECT_FALSE(SjisCanHold(u'\xD83D'));
  EXPECT_TRUE(SjisCanHold(u'亜'));
  // Written as the bytes of "\" and "～", so they would come back as those.
  EXPECT_EQ(EncodeSjis(u"¥"), "\\");
  EXPECT_FALSE(SjisCanHold(u'¥'));
  EXPECT_FALSE(SjisCanHold(u'\u301c'));
  EXPECT_TRUE(SjisCanHold(u'\uff5e'));
  EXPECT_TRUE(SjisCanHold(u'\0'));
  EXPECT_EQ(SjisWidth(u'亜'), 2);
  EXPECT_EQ(SjisWidth(u'ｱ'), 1);
  EXPECT_EQ(SjisWidth(u'é'), 1);
  EXPECT_EQ(SjisWidth(u'a'), 1);
}

// A held character comes back from its bytes unchanged; any other is written as '?' or as the
// bytes of a look-alike, and those bytes come back as themselves. The widths and byte counts
// agree with what the encoder writes.
TEST(EncodeSjis, AgreesWithDecoderAndCountsOverTheWholeBmp) {
  std::u16string all;
  for (unsigned u = 1; u < 0x10000; ++u) {
    char16_t c = static_cast<char16_t>(u);
    std::string bytes = EncodeSjis(std::u16string_view(&c, 1));
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(SjisWidth(c))) << std::hex << u;
    std::u16string back = DecodeSjis(bytes);
    ASSERT_EQ(SjisCanHold(c), back == std::u16string_view(&c, 1)) << std::hex << u;
    ASSERT_EQ(EncodeSjis(back), bytes) << std::hex << u;
    all.push_back(c);
  }
  EXPECT_EQ(SjisByteCount(all), EncodeSjis(all).size());
}

// Text decoded from a page (a topic title, say) is always held, so it survives the files.
TEST(SjisCanHold, EveryDecodedCharacterIsHeld) {
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      for (char16_t c : DecodeSjis(std::string_view(bytes, 2))) {
        ASSERT_TRUE(SjisCanHold(c)) << std::hex << lead << " " << trail;
      }
    }
  }
}

TEST(EncodeSjis, PagesRoundTripThroughTheMiddleDot) {
  // A page with a bad byte decodes to ・, which is written back as a real character.
  std::u16string text = DecodeSjis("a\x80\x88\x9f");
  EXPECT_EQ(EncodeSjis(text), "a\x81\x45\x88\x9f");
}

TEST(Utf8, ConvertsBothWaysAndReplacesBadInput) {
  const std::u16string text = u"aé亜😀";
  const std::string utf8 = "a\xc3\xa9\xe4\xba\x9c\xf0\x9f\x98\x80";
  EXPECT_EQ(ToUtf8(text), utf8);
  EXPECT_EQ(FromUtf8(utf8), text);
  EXPECT_EQ(ToUtf8(u"x\xD800y"), "x\xef\xbf\xbdy");
  EXPECT_EQ(FromUtf8("a\xff"
                     "b"),
            u"a\uFFFDb");
  EXPECT_EQ(FromUtf8("a\xe4\xba"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(FromUtf8("\xc0\xaf"), u"\uFFFD\uFFFD");            // overlong
  EXPECT_EQ(FromUtf8("\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

TEST(PathText, PathsAreUtf8OnDisk) {
  std::filesystem::path path = ToPath(u"/tmp/データ/a.txt");
  EXPECT_EQ(path.native(), "/tmp/\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf/a.txt");
  EXPECT_EQ(FromPath(path), u"/tmp/データ/a.txt");
}

}  // namespace
}  // namespace threadminder
