/*
 * Converts between core UTF-16 text and filesystem paths, going through UTF-8 with ToUtf8 and
 * FromUtf8.
 */
#include "text/path_text.h"

#include "text/cp932.h"

namespace threadminder {

std::filesystem::path ToPath(std::u16string_view text) {
  return std::filesystem::path(ToUtf8(text));
}

std::u16string FromPath(const std::filesystem::path& path) { return FromUtf8(path.native()); }

}  // namespace threadminder
