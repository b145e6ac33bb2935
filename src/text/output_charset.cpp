/*
 * Encodes output text as UTF-8 or Shift_JIS and finds where the encoded bytes can be cut without
 * splitting a character.
 */
#include "text/output_charset.h"

#include "text/cp932.h"

namespace threadminder {
namespace {

bool IsSjisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace

std::string EncodeOutput(std::u16string_view text, OutputCharset charset) {
  return charset == OutputCharset::Utf8 ? ToUtf8(text) : EncodeSjis(text);
}

std::size_t WholeCharacterCut(std::string_view bytes, std::size_t limit, OutputCharset charset) {
  if (bytes.size() <= limit) return bytes.size();
  if (charset == OutputCharset::Utf8) {
    // Back off over continuation bytes to the start of the character that does not fit.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    return cut;
  }
  // Shift_JIS has no marker bytes to back over, so widths are walked from the start, and a lead
  // byte alone at the end counts as one byte. Example: for 41 82 A0 41 with limit 2, keep is 1
  // because the pair would end at 3.
  std::size_t keep = 0;
  while (keep < bytes.size()) {
    std::size_t width = IsSjisLeadByte(static_cast<unsigned char>(bytes[keep])) ? 2 : 1;
    if (keep + width > bytes.size()) width = bytes.size() - keep;
    if (keep + width > limit) break;
    keep += width;
  }
  return keep;
}

}  // namespace threadminder
