/*
 * Checks output encoding: EncodeOutput writes UTF-16 text as UTF-8 or Shift_JIS, and
 * WholeCharacterCut gives the largest byte count within a limit that ends on a character boundary.
 */
#include "text/output_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace threadminder {
namespace {

TEST(OutputCharsetTest, EncodesInTheOutputsCharset) {
  EXPECT_EQ(EncodeOutput(u"亜\U0001F600", OutputCharset::Utf8), "\xE4\xBA\x9C\xF0\x9F\x98\x80");
  // Shift_JIS has no emoji, so each of its two UTF-16 units becomes '?'.
  EXPECT_EQ(EncodeOutput(u"亜\U0001F600", OutputCharset::ShiftJis), "\x88\x9F??");
}

TEST(OutputCharsetTest, CutsNeverSplitACharacter) {
  struct Case {
    std::string bytes;
    std::size_t limit;
    OutputCharset charset;
    std::size_t expected;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // four bytes
  const std::string kanji = "\xE4\xBA\x9C";      // three bytes
  // For example, "ab" plus the emoji with a limit of 5 cuts back to 2, because the four-byte emoji
  // would end at byte 6.
  const Case cases[] = {
      {"abc", 5, OutputCharset::Utf8, 3},
      {"ab" + emoji, 5, OutputCharset::Utf8, 2},
      {"ab" + emoji, 6, OutputCharset::Utf8, 6},
      {"a" + kanji + kanji, 6, OutputCharset::Utf8, 4},
      {"a" + kanji + kanji, 7, OutputCharset::Utf8, 7},
      {"a\x88\x9F\x88\x9F", 4, OutputCharset::ShiftJis, 3},
      {"\x88\x9F\x88\x9F", 4, OutputCharset::ShiftJis, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeCharacterCut(c.bytes, c.limit, c.charset), c.expected)
        << c.bytes.size() << " bytes, limit " << c.limit;
  }
}

}  // namespace
}  // namespace threadminder
