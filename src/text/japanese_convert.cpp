#include "text/japanese_convert.h"

#include <array>
#include <cstdint>
#include <string>

#include "text/cp932.h"
#include "text/kana_width.h"
#include "text/search.h"

namespace threadminder {
namespace {

constexpr unsigned char kEsc = 0x1B;
// ・ in Shift_JIS: what a pair that cannot be converted becomes.
constexpr unsigned char kDotHi = 0x81;
constexpr unsigned char kDotLo = 0x45;

struct SjisPair {
  int hi;
  int lo;
};

// JIS X 0208 row and cell to a Shift_JIS pair; results may lie outside 0..255 for bad input.
SjisPair RowCellToSjis(int j1, int j2) {
  int lo = (j1 % 2 != 0) ? j2 + 0x1F : j2 + 0x7D;
  if (lo >= 0x7F) ++lo;
  int hi = (j1 - 0x21) / 2 + 0x81;  // truncates toward zero, as the arithmetic is defined
  if (hi > 0x9F) hi += 0x40;
  return {hi, lo};
}

bool InByteRange(const SjisPair& p) {
  return p.hi >= 0 && p.hi <= 0xFF && p.lo >= 0 && p.lo <= 0xFF;
}

void PutByte(std::string& out, int b) { out.push_back(static_cast<char>(b)); }

// Shift_JIS bytes of the full-width forms of 0xA1..0xDF, made once by the encoder.
const std::array<std::string, 0x40>& WideKanaBytes() {
  static const std::array<std::string, 0x40> table = [] {
    std::array<std::string, 0x40> t;
    for (int b = 0xA1; b <= 0xDF; ++b) {
      char16_t c = WidenKana(static_cast<unsigned char>(b));
      t[b - 0xA0] = EncodeSjis(std::u16string_view(&c, 1));
    }
    return t;
  }();
  return table;
}

}  // namespace

std::u16string JisToSjis(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve(n);
  bool kanji = false;
  std::size_t pos = 0;
  // Loop while two bytes are left; the escape tests look at three only where three are left.
  while (pos + 1 < n) {
    if (b[pos] == kEsc && pos + 2 < n) {
      if (b[pos + 1] == 0x24 && b[pos + 2] == 0x42) {
        pos += 3;
        kanji = true;
        if (pos + 1 >= n) break;
      } else if (b[pos + 1] == 0x28 && (b[pos + 2] == 0x4A || b[pos + 2] == 0x42)) {
        pos += 3;
        kanji = false;
        if (pos + 1 >= n) break;
      }
    }
    const int b1 = b[pos];
    const int b2 = b[pos + 1];
    SjisPair p{b1, b2};
    if (kanji) {
      p = RowCellToSjis(b1, b2);
      if (!InByteRange(p)) {
        PutByte(out, kDotHi);
        PutByte(out, kDotLo);
        pos += 2;
        continue;
      }
    }
    if (p.hi < 0x80) {
      PutByte(out, b1);
      pos += 1;
    } else if (p.hi >= 0xA0 && p.hi <= 0xDF) {
      PutByte(out, p.hi);
      pos += 1;
    } else {
      PutByte(out, p.hi);
      PutByte(out, p.lo);
      pos += 2;
    }
  }
  if (pos + 1 == n) PutByte(out, b[pos]);
  return DecodeSjis(out);
}

std::u16string EucToSjis(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const auto& wide = WideKanaBytes();
  std::string out;
  out.reserve(n);
  std::size_t i = 0;
  while (i + 1 < n) {
    const int b1 = b[i];
    const int b2 = b[i + 1];
    if (b1 <= 0x7F) {
      // ASCII runs are copied whole.
      std::size_t j = i + 1;
      while (j + 1 < n && b[j] <= 0x7F) ++j;
      out.append(bytes.data() + i, j - i);
      i = j;
    } else if (b1 == 0x8E) {
      if (b2 >= 0xA1 && b2 <= 0xDF) {
        out += wide[b2 - 0xA0];
      } else {
        PutByte(out, kDotHi);
        PutByte(out, kDotLo);
      }
      i += 2;
    } else {
      SjisPair p = RowCellToSjis(b1 & 0x7F, b2 & 0x7F);
      PutByte(out, p.hi);
      PutByte(out, p.lo);
      i += 2;
    }
  }
  if (i + 1 == n) PutByte(out, b[i]);
  return DecodeSjis(out);
}

std::u16string DecodePage(std::string_view bytes, int charchange) {
  if (charchange == 0) return EucToSjis(bytes);
  if (charchange == 1) return DecodeSjis(bytes);
  return JisToSjis(bytes);
}

std::u16string midbin(std::u16string_view value, long long start, long long length) {
  std::u16string_view v = TrimSpaces(value);
  std::u16string result;
  long long end = 0;
  long long taken = 0;
  for (char16_t c : v) {
    const int width = SjisWidth(c);
    end += width;
    if (end < start) continue;
    if (taken + width > length) break;
    result.push_back(c);
    taken += width;
  }
  return result;
}

}  // namespace threadminder
