#include "view/output_chooser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "text/cp932.h"
#include "text/path_text.h"
#include "text/search.h"

namespace threadminder {
namespace {

// The browser takes its start folder as a fixed-size text; longer paths are cut.
constexpr std::size_t kBrowserPathLimit = 256;
constexpr std::size_t kBrowserPathCut = 128;

bool IsFolder(std::u16string_view path) {
  std::error_code ignored;
  return std::filesystem::is_directory(ToPath(path), ignored);
}

}  // namespace

std::u16string OutputTypeFilterLabel(std::u16string_view mark) {
  return u"出力タイプ (*." + std::u16string(mark) + u")";
}

std::u16string FolderBrowserStart(std::u16string_view outfile) {
  std::u16string start(outfile);
  // The root alone is already a folder to start at.
  if (start.size() > 1) {
    if (start.back() == u'/') start.pop_back();
    if (!IsFolder(start)) {
      const std::size_t slash = start.rfind(u'/');
      if (slash != std::u16string::npos && slash >= 1) start.resize(slash);
    }
  }
  if (SjisByteCount(start) >= kBrowserPathLimit) {
    std::size_t cut = kBrowserPathCut;
    // Never leave half of a surrogate pair behind.
    if (cut < start.size() && start[cut - 1] >= 0xD800 && start[cut - 1] <= 0xDBFF) --cut;
    start.resize(std::min(cut, start.size()));
  }
  return start;
}

std::u16string ChosenFolderText(std::u16string_view folder) {
  std::u16string text(folder);
  if (!text.empty() && text.back() != u'/') text += u'/';
  return text;
}

std::u16string ChosenFileText(std::u16string_view path) { return std::u16string(TrimSpaces(path)); }

}  // namespace threadminder
