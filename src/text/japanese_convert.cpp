#include "text/japanese_convert.h"

#include <array>
#include <cstdint>
#include <string>

#include "text/cp932.h"
#include "text/cp932_tables.h"
#include "text/kana_width.h"
#include "text/search.h"
#include "text/sjis_sink.h"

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

// Shift_JIS bytes of the full-width forms of 0xA1..0xDF (each is one two-byte character).
const std::array<SjisPair, 0x40>& WideKanaPairs() {
  static const std::array<SjisPair, 0x40> table = [] {
    std::array<SjisPair, 0x40> t{};
    for (int b = 0xA1; b <= 0xDF; ++b) {
      const char16_t c = WidenKana(static_cast<unsigned char>(b));
      const std::string bytes = EncodeSjis(std::u16string_view(&c, 1));
      t[b - 0xA0] = {static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1])};
    }
    return t;
  }();
  return table;
}

// The character of each JIS X 0208 row and cell 0x21..0x7E, or kCp932NoChar where its
// Shift_JIS pair is not one character: then the bytes take the long way through SjisSink.
const std::array<char16_t, 94 * 94>& KanjiTable() {
  static const std::array<char16_t, 94 * 94> table = [] {
    std::array<char16_t, 94 * 94> t{};
    for (int row = 0; row < 94; ++row) {
      for (int cell = 0; cell < 94; ++cell) {
        const SjisPair p = RowCellToSjis(row + 0x21, cell + 0x21);
        const bool pair = IsSjisLead(static_cast<unsigned char>(p.hi)) &&
                          IsSjisTrail(static_cast<unsigned char>(p.lo));
        t[static_cast<std::size_t>(row * 94 + cell)] =
            pair ? kCp932Pair[(p.hi << 8) | p.lo] : kCp932NoChar;
      }
    }
    return t;
  }();
  return table;
}

// The character of each EUC-JP kanji pair, indexed by its two bytes as one little-endian word
// so a pair is one load and one look-up; 0 (never a character of the table) where the pair is
// not 0xA1..0xFE twice or needs the long way. Left zero, most of it is never touched.
const std::array<char16_t, 0x10000>& EucPairTable() {
  static const std::array<char16_t, 0x10000> table = [] {
    std::array<char16_t, 0x10000> t{};
    const auto& kanji = KanjiTable();
    for (unsigned row = 0; row < 94; ++row) {
      for (unsigned cell = 0; cell < 94; ++cell) {
        const char16_t c = kanji[row * 94 + cell];
        if (c != kCp932NoChar) t[(row + 0xA1) | ((cell + 0xA1) << 8)] = c;
      }
    }
    return t;
  }();
  return table;
}

// Row and cell bytes 0x21..0x7E (EUC-JP sets the high bit of both): the character, or
// kCp932NoChar when the pair needs the long way.
inline char16_t KanjiOf(const std::array<char16_t, 94 * 94>& table, unsigned j1, unsigned j2) {
  j1 = (j1 & 0x7F) - 0x21;
  j2 = (j2 & 0x7F) - 0x21;
  if (j1 >= 94 || j2 >= 94) return kCp932NoChar;
  return table[j1 * 94 + j2];
}

}  // namespace

// Both converters make Shift_JIS bytes by the rules below and hand them straight to SjisSink,
// which decodes them as DecodeSjis would decode the whole byte string: one pass, same text.

std::u16string JisToSjis(std::string_view bytes, bool drop_tabs_and_line_breaks) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const auto& kanji_table = KanjiTable();
  return DecodeInto(n, [&](char16_t* out) {
    SjisSink sink(out, drop_tabs_and_line_breaks);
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
      if (kanji && b1 < 0x80 && b2 < 0x80 && sink.Idle()) {
        if (const char16_t c = KanjiOf(kanji_table, b1, b2); c != kCp932NoChar) {
          sink.Put(c);
          pos += 2;
          continue;
        }
      }
      SjisPair p{b1, b2};
      if (kanji) {
        p = RowCellToSjis(b1, b2);
        if (!InByteRange(p)) {
          sink.Pair(kDotHi, kDotLo);
          pos += 2;
          continue;
        }
      }
      if (p.hi < 0x80) {
        sink.Byte(static_cast<unsigned char>(b1));
        pos += 1;
      } else if (p.hi >= 0xA0 && p.hi <= 0xDF) {
        sink.Byte(static_cast<unsigned char>(p.hi));
        pos += 1;
      } else {
        sink.Pair(static_cast<unsigned char>(p.hi), static_cast<unsigned char>(p.lo));
        pos += 2;
      }
    }
    if (pos + 1 == n) sink.Byte(b[pos]);
    return sink.Finish();
  });
}

std::u16string EucToSjis(std::string_view bytes, bool drop_tabs_and_line_breaks) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const auto& wide = WideKanaPairs();
  const char16_t* const pairs = EucPairTable().data();
  return DecodeInto(n, [&](char16_t* out) {
    SjisSink sink(out, drop_tabs_and_line_breaks);
    std::size_t i = 0;
    while (i < n) {
      const unsigned char b1 = b[i];
      if (b1 < 0x80) {
        // ASCII is copied as it stands, and so is a last byte without a partner.
        i += sink.AsciiRun(b + i, b + n);
        continue;
      }
      if (i + 1 == n) {
        sink.Byte(b1);
        break;
      }
      if (b1 >= 0xA1 && sink.Idle()) {
        // A run of kanji, written straight into the buffer.
        char16_t* o = sink.Position();
        const unsigned char* p = b + i;
        const unsigned char* const last = b + n - 1;
        if (n >= 4) {
          // Two pairs a step while four bytes are left: half the loop's own instructions.
          const unsigned char* const last_four = b + n - 4;
          while (p <= last_four) {
            const char16_t c1 = pairs[p[0] | (p[1] << 8)];
            if (c1 == 0) break;
            o[0] = c1;
            const char16_t c2 = pairs[p[2] | (p[3] << 8)];
            if (c2 == 0) {
              ++o;
              p += 2;
              break;
            }
            o[1] = c2;
            o += 2;
            p += 4;
          }
        }
        while (p < last) {
          const char16_t c = pairs[p[0] | (p[1] << 8)];
          if (c == 0) break;
          *o++ = c;
          p += 2;
        }
        sink.MoveTo(o);
        if (p != b + i) {
          i = static_cast<std::size_t>(p - b);
          continue;
        }
      }
      if (b1 == 0x8F && i + 2 < n) {
        // JIS X 0212 takes three bytes and has no Shift_JIS form.
        sink.Pair(kDotHi, kDotLo);
        i += 3;
        continue;
      }
      const unsigned char b2 = b[i + 1];
      if (b1 == 0x8E) {
        if (b2 >= 0xA1 && b2 <= 0xDF) {
          const SjisPair& p = wide[b2 - 0xA0];
          sink.Pair(static_cast<unsigned char>(p.hi), static_cast<unsigned char>(p.lo));
        } else {
          sink.Pair(kDotHi, kDotLo);
        }
      } else {
        const SjisPair p = RowCellToSjis(b1 & 0x7F, b2 & 0x7F);
        sink.Pair(static_cast<unsigned char>(p.hi), static_cast<unsigned char>(p.lo));
      }
      i += 2;
    }
    return sink.Finish();
  });
}

std::u16string DecodePage(std::string_view bytes, int charchange, bool drop_tabs_and_line_breaks) {
  if (charchange == 0) return EucToSjis(bytes, drop_tabs_and_line_breaks);
  if (charchange == 1) return DecodeSjis(bytes, drop_tabs_and_line_breaks);
  return JisToSjis(bytes, drop_tabs_and_line_breaks);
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
