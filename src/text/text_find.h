#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace threadminder {

// Exact search from the 0-based `from`; npos when not found or `find` is empty. Pages and
// template results are searched many times per message, so candidates are found eight
// characters at a time by their first and last character (the standard search for char16_t
// walks one character at a time).
std::size_t FindText(std::u16string_view text, std::u16string_view find, std::size_t from = 0);
// The same search backwards: the last occurrence starting at or before the 0-based
// `last_start` (it may run past it); npos when not found or `find` is empty.
std::size_t FindTextBackward(std::u16string_view text, std::u16string_view find,
                             std::size_t last_start = std::u16string_view::npos);

// The page scans take 32 characters a step where the processor has AVX2, 16 otherwise; the
// choice is made once. Tests turn the wide steps off to check the narrow ones too.
bool WideSteps();
void UseWideSteps(bool use);

// Replaces `starts` with every 0-based position where `first` is followed by `second`, in
// one pass over the text.
void FindEveryPair(std::u16string_view text, char16_t first, char16_t second,
                   std::vector<std::size_t>& starts);

}  // namespace threadminder
