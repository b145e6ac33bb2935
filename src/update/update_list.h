#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/date_time.h"

namespace threadminder {

enum class UpdateKind : std::int16_t { Board = 1, Output = 2, Other = 9 };
enum class UpdateState : std::int16_t { New = 1, Newer = 2, Nothing = 9 };

// One record of the support site's version file.
struct UpdateEntry {
  UpdateKind kind = UpdateKind::Other;
  std::u16string note;
  // The site's version; nullopt when it does not fit in 16 bits (never offered).
  std::optional<std::int16_t> version;
  std::u16string file;
  UpdateState state = UpdateState::Nothing;
  DateTime localdate;  // the local file's modification time, set when state becomes Newer
  bool selected = false;
};

// The version file's records in file order; every check replaces the contents.
using UpdateList = std::vector<UpdateEntry>;

// A name the program may write into its folder: no folder part ("/" or "\"), not "." or "..",
// no control characters, ending in ".bbs" or ".out".
bool IsPlainDefinitionName(std::u16string_view file);
// Board or Output by the name's last four characters (case-sensitive); Other for anything that
// is not a plain definition file name.
UpdateKind UpdateKindOf(std::u16string_view file);
// New or Newer, of a known kind, with a version that fits: what may be offered and written.
bool IsOffered(const UpdateEntry& entry);

// The site's update directory: the support site's base address + "tmind/".
std::u16string UpdateDirectoryUrl();

}  // namespace threadminder
