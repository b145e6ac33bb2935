// Page bytes in each of the three encodings and the code page 932 codec on arbitrary input,
// with the properties that hold for every input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/cp932.h"
#include "text/japanese_convert.h"
#include "text/two_step_reference.h"

namespace {

using namespace threadminder;

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c < 0xE000; }

bool IsPlainAscii(std::string_view bytes) {
  for (char b : bytes) {
    if (static_cast<unsigned char>(b) >= 0x80 || b == 0x1B || b == 0x0E || b == 0x0F) return false;
  }
  return true;
}

void CheckDecoded(std::string_view bytes, const std::u16string& text) {
  // No decoder invents characters: at most one per byte, and every one can be written back.
  TM_FUZZ_CHECK(text.size() <= bytes.size());
  for (char16_t c : text) TM_FUZZ_CHECK(!IsSurrogate(c));
  // Decoded text survives a trip through Shift_JIS unchanged (the bytes may not: code page 932
  // has characters under two codes).
  TM_FUZZ_CHECK(DecodeSjis(EncodeSjis(text)) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);

  const std::u16string sjis = DecodeSjis(bytes);
  CheckDecoded(bytes, sjis);
  TM_FUZZ_CHECK(DecodePage(bytes, 1) == sjis);
  const std::u16string euc = EucToSjis(bytes);
  CheckDecoded(bytes, euc);
  TM_FUZZ_CHECK(DecodePage(bytes, 0) == euc);
  const std::u16string jis = JisToSjis(bytes);
  CheckDecoded(bytes, jis);
  // The plain two-step conversion the tests check JisToSjis against: JisToSjis takes short
  // cuts that must give the same text.
  TM_FUZZ_CHECK(jis == DecodeSjis(testing::PlainJisToSjisBytes(bytes)));
  TM_FUZZ_CHECK(DecodePage(bytes, 2) == jis);
  // Plain ASCII reads the same in all three.
  if (IsPlainAscii(bytes)) {
    const std::u16string ascii(bytes.begin(), bytes.end());
    TM_FUZZ_CHECK(sjis == ascii && euc == ascii && jis == ascii);
  }

  // Any UTF-16 text, one character at a time: what code page 932 holds comes back as itself,
  // anything else as one other character ('?' or a look-alike such as ￠ for ¢).
  const std::u16string text = fuzz::Units(bytes);
  const std::string encoded = EncodeSjis(text);
  TM_FUZZ_CHECK(SjisByteCount(text) == encoded.size());
  std::size_t width = 0;
  for (char16_t c : text) width += static_cast<std::size_t>(SjisWidth(c));
  TM_FUZZ_CHECK(width == encoded.size());
  const std::u16string back = DecodeSjis(encoded);
  TM_FUZZ_CHECK(back.size() == text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    TM_FUZZ_CHECK((back[i] == text[i]) == SjisCanHold(text[i]));
  }

  // UTF-8 at the edges: well-formed text round-trips; malformed bytes never crash.
  bool well_formed = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      ++i;
    } else if (IsSurrogate(text[i])) {
      well_formed = false;
    }
  }
  if (well_formed) TM_FUZZ_CHECK(FromUtf8(ToUtf8(text)) == text);
  (void)FromUtf8(bytes);
  return 0;
}
