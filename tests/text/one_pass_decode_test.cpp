// The one-pass decoders against the plain two-step conversion (Shift_JIS bytes first, then a
// byte-by-byte decoder over tables read from iconv): same text, character for character.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/cp932.h"
#include "text/japanese_convert.h"
#include "text/two_step_reference.h"

namespace threadminder {
namespace {

using testing::IconvTables;
using testing::PlainDecodeSjis;
using testing::PlainEucToSjisBytes;
using testing::PlainJisToSjisBytes;

std::u16string TwoStepEuc(std::string_view bytes) {
  return PlainDecodeSjis(PlainEucToSjisBytes(bytes, IconvTables()), IconvTables());
}
std::u16string TwoStepJis(std::string_view bytes) {
  return PlainDecodeSjis(PlainJisToSjisBytes(bytes), IconvTables());
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
    text += ' ';
  }
  return text;
}

std::u16string WithoutTabsAndLineBreaks(std::u16string text) {
  std::erase_if(text, [](char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n'; });
  return text;
}

void ExpectSameAsTwoStep(std::string_view bytes) {
  const std::u16string sjis = PlainDecodeSjis(bytes, IconvTables());
  const std::u16string euc = TwoStepEuc(bytes);
  const std::u16string jis = TwoStepJis(bytes);
  ASSERT_EQ(DecodeSjis(bytes), sjis) << "sjis " << Hex(bytes);
  ASSERT_EQ(EucToSjis(bytes), euc) << "euc " << Hex(bytes);
  ASSERT_EQ(JisToSjis(bytes), jis) << "jis " << Hex(bytes);
  // Dropping TAB, CR and LF while decoding is removing them afterwards.
  ASSERT_EQ(DecodeSjis(bytes, true), WithoutTabsAndLineBreaks(sjis)) << "sjis " << Hex(bytes);
  ASSERT_EQ(EucToSjis(bytes, true), WithoutTabsAndLineBreaks(euc)) << "euc " << Hex(bytes);
  ASSERT_EQ(JisToSjis(bytes, true), WithoutTabsAndLineBreaks(jis)) << "jis " << Hex(bytes);
}

// Bytes that reach every branch: ASCII runs long and short, escapes whole and cut, the
// katakana prefix, high bytes of every kind, and plain noise.
std::string RandomPage(std::mt19937& random, std::size_t length) {
  static const std::string kPieces[] = {
      "\x1b$B", "\x1b(B", "\x1b(J", "\x1b$", "\x1b", "\x8e", "\x8f", "\r\n", "<br>", "\x81\x45",
  };
  std::string bytes;
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> any(0, 255);
  while (bytes.size() < length) {
    switch (kind(random)) {
      case 0:
      case 1:
        bytes += kPieces[static_cast<std::size_t>(any(random)) % std::size(kPieces)];
        break;
      case 2:  // a run long enough for the sixteen-byte steps
        for (int i = any(random) % 40; i > 0; --i)
          bytes += static_cast<char>(0x20 + any(random) % 0x5F);
        break;
      case 3:
      case 4:  // EUC-JP kanji and JIS X 0208 pairs
        bytes += static_cast<char>(0xA1 + any(random) % 94);
        bytes += static_cast<char>(0xA1 + any(random) % 94);
        break;
      case 5:
        bytes += static_cast<char>(0x21 + any(random) % 94);
        bytes += static_cast<char>(0x21 + any(random) % 94);
        break;
      case 6:  // Shift_JIS lead bytes and single high bytes
        bytes += static_cast<char>(0x80 + any(random) % 0x80);
        break;
      default:
        bytes += static_cast<char>(any(random));
    }
  }
  return bytes;
}

TEST(OnePassDecode, RandomBytesDecodeAsTheTwoStepConversion) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t length = static_cast<std::size_t>(round % 97) + (round % 13 == 0 ? 3000 : 0);
    ExpectSameAsTwoStep(RandomPage(random, length));
  }
}

// Every two-byte unit, alone and between the bytes that change how it is read: a waiting lead
// byte before it, ASCII and high bytes after it, and an odd length.
TEST(OnePassDecode, EveryPairInEveryContextAsTheTwoStepConversion) {
  const std::string befores[] = {"", "\x81", "\xb0", "\x1b$B\x30"};
  const std::string afters[] = {"", "z", "\x82\xa0"};
  for (int hi = 0; hi < 256; ++hi) {
    for (int lo = 0; lo < 256; ++lo) {
      const std::string unit{static_cast<char>(hi), static_cast<char>(lo)};
      for (const std::string& before : befores) {
        for (const std::string& after : afters) ExpectSameAsTwoStep(before + unit + after);
      }
    }
  }
}

}  // namespace
}  // namespace threadminder
