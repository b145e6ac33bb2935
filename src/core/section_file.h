#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace threadminder {

// The value of the first `key=` line of the first section [section], or `fallback`.
// CR LF, a lone CR and a lone LF all end a line. Matching is exact and case-sensitive.
std::u16string ReadKey(std::u16string_view file, std::u16string_view section,
                       std::u16string_view key, std::u16string_view fallback);
// The non-empty lines of the first section [section] joined with nothing between them;
// "" when the section is missing, `fallback` only when the file cannot be read.
std::u16string ReadSection(std::u16string_view file, std::u16string_view section,
                           std::u16string_view fallback);

// One line of a section file: [begin, end) is its text, `next` where the following line begins.
struct LineSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

// The line that starts at `begin` (begin < text.size()). Works on decoded text and on raw
// Shift_JIS bytes alike: CR and LF never occur inside a two-byte character.
template <typename Char>
LineSpan NextLine(std::basic_string_view<Char> text, std::size_t begin) {
  std::size_t end = begin;
  while (end < text.size() && text[end] != Char('\r') && text[end] != Char('\n')) ++end;
  std::size_t next = end;
  if (next < text.size()) {
    if (text[next] == Char('\r') && next + 1 < text.size() && text[next + 1] == Char('\n')) ++next;
    ++next;
  }
  return {begin, end, next};
}

// Trimmed of spaces, the line begins with "[" and ends with "]".
bool IsSectionHeader(std::u16string_view line);
// Trimmed of spaces, the line is exactly "[" + section + "]".
bool IsHeaderOf(std::u16string_view line, std::u16string_view section);

}  // namespace threadminder
