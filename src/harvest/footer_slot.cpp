/*
 * Encodes the footer, cuts it to whole characters within kFooterSlot bytes and space-pads it to
 * exactly that size.
 */
#include "harvest/footer_slot.h"

#include "harvest/output_files.h"

namespace threadminder {

std::string FooterSlotBytes(std::u16string_view footer, OutputCharset charset) {
  std::string bytes = EncodeOutput(footer, charset);
  bytes.resize(WholeCharacterCut(bytes, kFooterSlot, charset));
  bytes.append(kFooterSlot - bytes.size(), ' ');
  return bytes;
}

}  // namespace threadminder
