/*
 * Reads a version file's text into update entries and turns a version field into a 16-bit number.
 * ParseVersionFile works on a copy with CR LF appended. It cuts the file, note and version fields
 * off each record in turn, and stops at the first record without a leading field. A record missing
 * its note or version sets malformed and keeps only the records before it.
 */
#include "update/version_file.h"

#include <string>

#include "text/number.h"
#include "text/search.h"

namespace threadminder {

std::optional<std::int16_t> ReadVersionNumber(std::u16string_view text) {
  // Rounded wide first, so a number beyond 16 bits is seen rather than clamped or wrapped.
  const std::int64_t whole = RoundToWhole<std::int64_t>(ReadNumber(text));
  if (whole < INT16_MIN || whole > INT16_MAX) return std::nullopt;
  return static_cast<std::int16_t>(whole);
}

VersionFile ParseVersionFile(std::u16string_view text) {
  // When the text already ends in CR LF, the extra pair leaves a rest of only CR LF, which has no
  // comma and ends the loop.
  const std::u16string whole = std::u16string(text) + u"\r\n";
  std::u16string_view rest = whole;
  VersionFile result;
  for (;;) {
    const std::size_t first = rest.find(u',');
    // An empty file field (rest starts with ",") ends the parse without setting malformed.
    if (first == std::u16string_view::npos || first == 0) break;
    UpdateEntry entry;
    entry.file = std::u16string(TrimSpaces(rest.substr(0, first)));
    rest.remove_prefix(first + 1);

    const std::size_t second = rest.find(u',');
    if (second == std::u16string_view::npos || second == 0) {
      result.malformed = true;
      break;
    }
    entry.note = std::u16string(rest.substr(0, second));
    rest.remove_prefix(second + 1);

    const std::size_t line_end = rest.find(u"\r\n");
    if (line_end == std::u16string_view::npos || line_end == 0) {
      result.malformed = true;
      break;
    }
    // A version that does not fit leaves version empty, but the record is still kept.
    entry.version = ReadVersionNumber(rest.substr(0, line_end));
    // Plus 2 skips the CR LF. E.g. "a.exe,x,3\r\n": first 5, then second 1 (note "x"), then
    // line_end 1 (version "3"), leaving "".
    rest.remove_prefix(line_end + 2);

    entry.kind = UpdateKindOf(entry.file);
    result.entries.push_back(std::move(entry));
  }
  return result;
}

}  // namespace threadminder
