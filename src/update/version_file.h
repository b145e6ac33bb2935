#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "update/update_list.h"

namespace threadminder {

struct VersionFile {
  UpdateList entries;      // the records read before the parse stopped
  bool malformed = false;  // a record lacked a field or had an empty one
};

// Reads the decoded version file: records of file "," note "," version CR LF, until no ","
// is left or the rest begins with ",". A CR LF is appended first, so the last record needs none.
// Only spaces are trimmed from a file field.
VersionFile ParseVersionFile(std::u16string_view text);

// A version field as a 16-bit whole number (halves to even); nullopt when it does not fit.
std::optional<std::int16_t> ReadVersionNumber(std::u16string_view text);

}  // namespace threadminder
