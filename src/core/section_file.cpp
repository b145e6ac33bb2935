/*
 * Reads keys and sections from a settings file made of [section] header lines and key=value lines.
 * Each ReadKey or ReadSection call reads the whole file and decodes it with DecodeSjis. It then
 * scans only the first matching section, up to the next header. A file that cannot be read yields
 * the fallback.
 */
#include "core/section_file.h"

#include <optional>

#include "core/atomic_file.h"
#include "text/cp932.h"
#include "text/search.h"

namespace threadminder {

namespace {

std::optional<std::u16string> ReadText(std::u16string_view file) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) return std::nullopt;
  return DecodeSjis(bytes);
}

// Calls `on_line` for every line of the body of the first section [section] until it returns
// false.
template <typename OnLine>
void ForEachLineOfSection(std::u16string_view text, std::u16string_view section, OnLine on_line) {
  // Lines before the first matching header are skipped. After the break, a later repeat of the
  // same section is never read.
  bool in_section = false;
  for (std::size_t pos = 0; pos < text.size();) {
    LineSpan span = NextLine(text, pos);
    pos = span.next;
    std::u16string_view line = text.substr(span.begin, span.end - span.begin);
    if (!in_section) {
      // Header matching ignores surrounding spaces but compares the name exactly, case included.
      in_section = IsHeaderOf(line, section);
      continue;
    }
    if (IsSectionHeader(line)) break;
    if (!on_line(line)) break;
  }
}

}  // namespace

bool IsSectionHeader(std::u16string_view line) {
  std::u16string_view trimmed = TrimSpaces(line);
  // For example, "  [item1] " counts as a header, and so does "[]".
  return trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']';
}

bool IsHeaderOf(std::u16string_view line, std::u16string_view section) {
  std::u16string_view trimmed = TrimSpaces(line);
  // "[basic]" matches "basic" because its trimmed length, 7, equals 5 + 2.
  return trimmed.size() == section.size() + 2 && trimmed.front() == u'[' &&
         trimmed.back() == u']' && trimmed.substr(1, section.size()) == section;
}

std::u16string ReadKey(std::u16string_view file, std::u16string_view section,
                       std::u16string_view key, std::u16string_view fallback) {
  std::optional<std::u16string> text = ReadText(file);
  if (!text) return std::u16string(fallback);
  std::optional<std::u16string_view> value;
  ForEachLineOfSection(*text, section, [&](std::u16string_view line) {
    // The key must start the line and be followed directly by "=", so "wait =5" does not match key
    // "wait". The size test keeps index key.size() in range, and "wait=" gives an empty value. The
    // first matching line wins.
    if (line.size() > key.size() && line[key.size()] == u'=' && line.starts_with(key)) {
      value = line.substr(key.size() + 1);
      return false;
    }
    return true;
  });
  // The result is copied out before the decoded text it views goes out of scope.
  return std::u16string(value ? *value : fallback);
}

std::u16string ReadSection(std::u16string_view file, std::u16string_view section,
                           std::u16string_view fallback) {
  std::optional<std::u16string> text = ReadText(file);
  if (!text) return std::u16string(fallback);
  // Unlike ReadKey, a missing section gives "", not the fallback; the fallback is used only when
  // the file cannot be read.
  std::u16string result;
  ForEachLineOfSection(*text, section, [&](std::u16string_view line) {
    result += line;
    return true;
  });
  return result;
}

}  // namespace threadminder
