// site/tmind/ is what scripts/make-site publishes from defs/: the same files byte for byte, and a
// version file built again here from their [basic] keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/section_file.h"
#include "text/cp932.h"
#include "text/path_text.h"
#include "update/version_file.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

const fs::path kDefs = fs::path(TM_SOURCE_DIR) / "defs";
const fs::path kSite = fs::path(TM_SOURCE_DIR) / "site" / "tmind";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The definition files of a folder, board definitions first, each kind by name.
std::vector<std::string> Definitions(const fs::path& folder) {
  std::vector<std::string> names;
  for (const std::string ext : {".bbs", ".out"}) {
    std::vector<std::string> kind;
    for (const auto& item : fs::directory_iterator(folder)) {
      const std::string name = item.path().filename().string();
      if (item.is_regular_file() && name.ends_with(ext)) kind.push_back(name);
    }
    std::sort(kind.begin(), kind.end());
    names.insert(names.end(), kind.begin(), kind.end());
  }
  return names;
}

TEST(PublishedSite, MatchesTheBundledDefinitions) {
  const std::vector<std::string> names = Definitions(kDefs);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(Definitions(kSite), names) << "run scripts/make-site";

  std::u16string version_file;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Bytes(kSite / name), Bytes(kDefs / name)) << "run scripts/make-site";
    const std::u16string path = FromPath(kDefs / name);
    const std::u16string version = ReadKey(path, u"basic", u"version", u"");
    const bool whole = !version.empty() && version.size() <= 5 &&
                       std::all_of(version.begin(), version.end(),
                                   [](char16_t c) { return c >= u'0' && c <= u'9'; });
    EXPECT_TRUE(whole && ReadVersionNumber(version).has_value())
        << "a published definition needs a whole [basic] version from 0 to 32767";
    const std::u16string note = ReadKey(path, u"basic", u"name", u"？？？");
    EXPECT_EQ(note.find(u','), std::u16string::npos);
    version_file += FromUtf8(name) + u"," + note + u"," + version + u"\r\n";
  }
  EXPECT_EQ(Bytes(kSite / "version"), EncodeSjis(version_file)) << "run scripts/make-site";

  // What the update check reads from it: every file, offered under its own kind.
  const VersionFile parsed = ParseVersionFile(DecodeSjis(Bytes(kSite / "version")));
  EXPECT_FALSE(parsed.malformed);
  ASSERT_EQ(parsed.entries.size(), names.size());
  for (const UpdateEntry& entry : parsed.entries) EXPECT_NE(entry.kind, UpdateKind::Other);
}

}  // namespace
}  // namespace threadminder
