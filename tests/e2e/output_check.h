#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace threadminder::testing {

// The output type the robustness tests write with: every line is easy to check.
inline constexpr char16_t kCheckedOutputType[] =
    u"[basic]\nname=検査用\nmark=txt\n"
    u"[html1]\nTOPIC<@SYS_CR><@SYS_LF>\n"
    u"[html2]\n<@SYS_MSG_NUM>|<@SUBJECT><@SYS_CR><@SYS_LF>\n"
    u"[html3]\nEND<@SYS_CR><@SYS_LF>\n"
    u"[html1_idx]\nINDEX<@SYS_CR><@SYS_LF>\n"
    u"[html2_idx]\n<@SYS_MSG_NUM>\n";

// One output file of that type read back: it must be the header, then message lines and blank
// slots (200 spaces, left by runs that appended), then exactly one footer slot at the end.
struct CheckedFile {
  std::vector<long long> numbers;  // message numbers in file order
  std::string error;               // empty when the file has that form
};
CheckedFile ReadCheckedOutput(const std::filesystem::path& file);
// Its title index file: "INDEX" then one number per line.
CheckedFile ReadCheckedIndex(const std::filesystem::path& file);

// The split series base_001.txt, base_002.txt, ... in `folder`, in number order (the plain
// base.txt when `split` is false), as far as they exist.
std::vector<std::filesystem::path> SeriesFiles(const std::filesystem::path& folder,
                                               const std::string& base, bool split,
                                               bool index_files = false);

}  // namespace threadminder::testing
