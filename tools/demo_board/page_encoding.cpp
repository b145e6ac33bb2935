/*
 * Converts UTF-16 page text into the byte encoding a board page is served in, and gives the
 * charset name that goes with it. EUC-JP and ISO-2022-JP are built from the output of EncodeSjis
 * by mapping each double-byte pair to its JIS row and cell. For ISO-2022-JP, half-width katakana
 * are widened first.
 */
#include "page_encoding.h"

#include "text/cp932.h"

namespace threadminder::demo {

namespace {

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsHalfWidthKana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// Shift_JIS double byte to its JIS X 0208 row and cell.
void SjisToJisPair(unsigned char hi, unsigned char lo, unsigned char& j1, unsigned char& j2) {
  // Leads from 0xE0 are shifted down by 0x40 so they follow 0x9F without a gap, and each lead
  // covers two rows. For example, 0x88 0x9F gives row 0x2F, then 0x30, with cell 0x21.
  const int lead = hi >= 0xE0 ? hi - 0x40 : hi;
  int row = (lead - 0x81) * 2 + 0x21;
  int cell;
  if (lo >= 0x9F) {
    row += 1;
    cell = lo - 0x7E;
  } else {
    // Trail bytes below 0x9F select the odd row. Shift_JIS skips 0x7F as a trail, so trails from
    // 0x80 subtract one more. For example, 0x81 0x40 gives row 0x21, cell 0x21.
    cell = lo >= 0x80 ? lo - 0x20 : lo - 0x1F;
  }
  j1 = static_cast<unsigned char>(row);
  j2 = static_cast<unsigned char>(cell);
}

}  // namespace

std::u16string WidenKatakana(std::u16string_view text) {
  // U+FF61 .. U+FF9F in order.
  static constexpr char16_t kWide[] =
      u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
      u"ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Indexes kWide by the offset from U+FF61, so U+FF9F maps to the last of the 63 entries.
    out += (c >= 0xFF61 && c <= 0xFF9F) ? kWide[c - 0xFF61] : c;
  }
  return out;
}

std::string SjisToEuc(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() + sjis.size() / 8);
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (IsHalfWidthKana(b)) {
      // The 0x8E prefix marks the following byte as half-width kana in EUC-JP.
      out += '\x8E';
      out += static_cast<char>(b);
    } else if (IsLeadByte(b) && i + 1 < sjis.size()) {
      unsigned char j1 = 0;
      unsigned char j2 = 0;
      SjisToJisPair(b, static_cast<unsigned char>(sjis[++i]), j1, j2);
      out += static_cast<char>(j1 | 0x80);
      out += static_cast<char>(j2 | 0x80);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string SjisToJis(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() + sjis.size() / 4);
  bool kanji = false;
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (IsLeadByte(b) && i + 1 < sjis.size()) {
      // The escape is written only when entering kanji mode, so a run of pairs shares one ESC $ B.
      if (!kanji) out += "\x1B$B";
      kanji = true;
      unsigned char j1 = 0;
      unsigned char j2 = 0;
      SjisToJisPair(b, static_cast<unsigned char>(sjis[++i]), j1, j2);
      out += static_cast<char>(j1);
      out += static_cast<char>(j2);
    } else {
      // Every single byte, line ends included, goes out in ASCII mode.
      if (kanji) out += "\x1B(B";
      kanji = false;
      out += static_cast<char>(b);
    }
  }
  // Returns to ASCII mode so the output ends in the default state.
  if (kanji) out += "\x1B(B";
  return out;
}

std::string EncodePage(std::u16string_view text, PageEncoding encoding) {
  switch (encoding) {
    case PageEncoding::Sjis:
      return EncodeSjis(text);
    case PageEncoding::Jis:
      // ISO-2022-JP has no half-width kana.
      return SjisToJis(EncodeSjis(WidenKatakana(text)));
    case PageEncoding::Utf8:
      return ToUtf8(text);
    case PageEncoding::Euc:
      break;
  }
  // Euc, and any value not matched above, ends up here.
  return SjisToEuc(EncodeSjis(text));
}

const char* CharsetName(PageEncoding encoding) {
  switch (encoding) {
    case PageEncoding::Sjis:
      return "Shift_JIS";
    case PageEncoding::Jis:
      return "ISO-2022-JP";
    case PageEncoding::Utf8:
      return "UTF-8";
    case PageEncoding::Euc:
      break;
  }
  return "EUC-JP";
}

}  // namespace threadminder::demo
