/*
 * Builds a slow reference for the one-pass decoders. EUC or JIS page bytes are first rewritten as
 * Shift_JIS bytes pair by pair, and then decoded one byte at a time over tables read from iconv.
 * RowCell turns a row and cell pair into a Shift_JIS lead and trail, and it serves both the EUC
 * and the JIS path. Characters with no Shift_JIS form become one fixed two-byte substitute, and
 * bytes the decoder cannot map become kUndecodable. IconvTables reads the tables once and hands
 * the same copy to every caller.
 */
#include "text/two_step_reference.h"

#include <stdexcept>

namespace threadminder::testing {
namespace {

constexpr char16_t kUndecodable = u'\u30FB';
constexpr int kDotHi = 0x81;
constexpr int kDotLo = 0x45;

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

struct Pair {
  int hi;
  int lo;
};

// For example, row 0x21, cell 0x21 is odd, so lo = 0x21+0x1F = 0x40 and hi = 0x81. Row 0x30, cell
// 0x21 is even, so lo = 0x9E, bumped past 0x7F to 0x9F, and hi = 0x0F/2+0x81 = 0x88.
Pair RowCell(int j1, int j2) {
  int lo = (j1 % 2 != 0) ? j2 + 0x1F : j2 + 0x7D;
  if (lo >= 0x7F) ++lo;
  int hi = (j1 - 0x21) / 2 + 0x81;
  // Leads past 0x9F jump over the 0xA0..0xDF single-byte range: row 0x5F gives 0xA0, which moves
  // to 0xE0.
  if (hi > 0x9F) hi += 0x40;
  return {hi, lo};
}

void Put(std::string& out, int b) { out.push_back(static_cast<char>(b)); }

// Full-width katakana for 0xA1..0xDF in JIS X 0201 order.
constexpr char16_t kWide[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    u"マミムメモヤユヨラリルレロワン゛゜";

}  // namespace

std::string PlainEucToSjisBytes(std::string_view bytes, const Cp932FromIconv& tables) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  std::size_t i = 0;
  // The loop needs two bytes, so a lone last byte of any value is copied unchanged after it.
  while (i + 1 < n) {
    const int b1 = b[i];
    const int b2 = b[i + 1];
    if (b1 <= 0x7F) {
      Put(out, b1);
      i += 1;
    } else if (b1 == 0x8E) {
      if (b2 >= 0xA1 && b2 <= 0xDF) {
        // The katakana is looked up in the iconv encode table and written as its high byte, then
        // its low byte.
        const std::uint16_t code = tables.encode[kWide[b2 - 0xA1]];
        Put(out, code >> 8);
        Put(out, code & 0xFF);
      } else {
        Put(out, kDotHi);
        Put(out, kDotLo);
      }
      i += 2;
    } else if (b1 == 0x8F && i + 2 < n) {
      // JIS X 0212: three bytes, no Shift_JIS form.
      Put(out, kDotHi);
      Put(out, kDotLo);
      i += 3;
    } else {
      // Any other pair is read as a row and cell by dropping each byte's top bit, so 0xB0 0xA1
      // becomes 0x30 0x21 and then 0x88 0x9F. This branch also takes a 0x8F with fewer than two
      // bytes after it.
      const Pair p = RowCell(b1 & 0x7F, b2 & 0x7F);
      Put(out, p.hi);
      Put(out, p.lo);
      i += 2;
    }
  }
  if (i + 1 == n) Put(out, b[i]);
  return out;
}

std::string PlainJisToSjisBytes(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  // kanji carries from one pair to the next until an escape changes it.
  bool kanji = false;
  std::size_t pos = 0;
  while (pos + 1 < n) {
    // Only the two escapes tested here switch mode. Any other 0x1B sequence is not consumed, and
    // its bytes are handled as text below.
    if (b[pos] == 0x1B && pos + 2 < n) {
      if (b[pos + 1] == 0x24 && b[pos + 2] == 0x42) {
        pos += 3;
        kanji = true;
        // An escape that ends the input leaves at most one byte, and the copy after the loop
        // handles it.
        if (pos + 1 >= n) break;
      } else if (b[pos + 1] == 0x28 && (b[pos + 2] == 0x4A || b[pos + 2] == 0x42)) {
        pos += 3;
        kanji = false;
        if (pos + 1 >= n) break;
      }
    }
    const int b1 = b[pos];
    const int b2 = b[pos + 1];
    Pair p{b1, b2};
    if (kanji) {
      p = RowCell(b1, b2);
      // RowCell can give a lead above 0xFF for high bytes. For example, row 0xFF gives 0xF0+0x40 =
      // 0x130, and such pairs become the substitute.
      if (p.hi < 0 || p.hi > 0xFF || p.lo < 0 || p.lo > 0xFF) {
        Put(out, kDotHi);
        Put(out, kDotLo);
        pos += 2;
        continue;
      }
    }
    // These pass as one byte: outside kanji mode an ASCII byte, and in kanji mode a byte like
    // 0x0A, whose lead (0x0A-0x21)/2+0x81 = 0x76 falls below 0x80.
    if (p.hi < 0x80) {
      Put(out, b1);
      pos += 1;
    } else if (p.hi >= 0xA0 && p.hi <= 0xDF) {
      // A lead in 0xA0..0xDF is a single-byte character, so only one byte is taken.
      Put(out, p.hi);
      pos += 1;
    } else {
      Put(out, p.hi);
      Put(out, p.lo);
      pos += 2;
    }
  }
  if (pos + 1 == n) Put(out, b[pos]);
  return out;
}

std::u16string PlainDecodeSjis(std::string_view bytes, const Cp932FromIconv& tables) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::u16string out;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
    } else if (IsLead(b)) {
      char16_t c = Cp932FromIconv::kNoChar;
      // A pair counts only when the next byte can be a trail. The lookup key is the lead times 256
      // plus the trail.
      if (i + 1 < n && IsTrail(p[i + 1])) c = tables.pair[(b << 8) | p[i + 1]];
      if (c != Cp932FromIconv::kNoChar) {
        out.push_back(c);
        i += 2;
      } else if (i + 1 < n && p[i + 1] >= 0x80 && IsTrail(p[i + 1])) {
        // An unmapped pair whose trail is 0x80 or above is consumed whole. A trail in 0x40..0x7E
        // is left to be read again as its own ASCII character.
        out.push_back(kUndecodable);
        i += 2;
      } else {
        out.push_back(kUndecodable);
        ++i;
      }
    } else {
      // High bytes that start no pair, such as 0x80 or 0xA0..0xDF, go through the single-byte
      // table.
      const char16_t c = tables.single[b];
      out.push_back(c == Cp932FromIconv::kNoChar ? kUndecodable : c);
      ++i;
    }
  }
  return out;
}

const Cp932FromIconv& IconvTables() {
  // The tables are read once per program under C++'s rule for local statics. If the read throws,
  // the next call tries again.
  static const Cp932FromIconv tables = [] {
    std::optional<Cp932FromIconv> read = ReadCp932FromIconv();
    if (!read) throw std::runtime_error("iconv cannot convert CP932");
    return *read;
  }();
  return tables;
}

}  // namespace threadminder::testing
