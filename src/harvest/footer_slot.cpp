#include "harvest/footer_slot.h"

#include <cstddef>

#include "harvest/output_files.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

std::string FooterSlotBytes(std::u16string_view footer) {
  std::string bytes = EncodeSjis(footer);
  std::size_t keep = 0;
  while (keep < bytes.size()) {
    std::size_t width = IsLeadByte(static_cast<unsigned char>(bytes[keep])) ? 2 : 1;
    if (keep + width > bytes.size()) width = bytes.size() - keep;
    if (keep + width > kFooterSlot) break;
    keep += width;
  }
  bytes.resize(keep);
  bytes.append(kFooterSlot - keep, ' ');
  return bytes;
}

}  // namespace threadminder
