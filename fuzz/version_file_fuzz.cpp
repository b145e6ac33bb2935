// The support site's version file on arbitrary bytes: no crash, and only plain definition file
// names are ever offered as a kind the check downloads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/cp932.h"
#include "update/version_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace threadminder;
  const std::u16string text =
      DecodeSjis(std::string_view(reinterpret_cast<const char*>(data), size));
  const VersionFile parsed = ParseVersionFile(text);
  for (const UpdateEntry& entry : parsed.entries) {
    if (entry.kind == UpdateKind::Other) continue;
    const std::u16string& file = entry.file;
    // A file the check may write must stay inside the home folder.
    if (file.empty() || file.find(u'/') != std::u16string::npos ||
        file.find(u'\\') != std::u16string::npos || file == u"." || file == u"..")
      std::abort();
    for (char16_t c : file)
      if (c < 0x20 || c == 0x7f) std::abort();
  }
  return 0;
}
