/*
 * Maps a half-width katakana byte 0xA1..0xDF to its full-width character by indexing a
 * 63-character table; any other byte gives 0.
 */
#include "text/kana_width.h"

namespace threadminder {

char16_t WidenKana(unsigned char byte) {
  static constexpr char16_t kWide[] =
      u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘ"
      u"ホ"
      u"マミムメモヤユヨラリルレロワン゛゜";
  static_assert(sizeof kWide / sizeof kWide[0] == 0xDF - 0xA1 + 2);
  if (byte < 0xA1 || byte > 0xDF) return 0;
  return kWide[byte - 0xA1];
}

}  // namespace threadminder
