#include "text/text_find.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace threadminder {

std::size_t FindText(std::u16string_view text, std::u16string_view find, std::size_t from) {
  const std::size_t n = text.size();
  const std::size_t m = find.size();
  if (m == 0 || m > n || from > n - m) return std::u16string_view::npos;
  const std::size_t last_start = n - m;
  const char16_t* s = text.data();
  const char16_t first = find.front();
  const char16_t last = find.back();
  std::size_t i = from;
#ifdef __SSE2__
  const __m128i firsts = _mm_set1_epi16(static_cast<short>(first));
  const __m128i lasts = _mm_set1_epi16(static_cast<short>(last));
  auto candidates = [&](std::size_t at) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + m - 1));
    return _mm_and_si128(_mm_cmpeq_epi16(heads, firsts), _mm_cmpeq_epi16(tails, lasts));
  };
  // Long texts (pages) go sixteen starts at a time, with one test for both halves.
  for (; i + 15 <= last_start; i += 16) {
    const __m128i low = candidates(i);
    const __m128i high = candidates(i + 8);
    if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(low)) |
                (static_cast<unsigned>(_mm_movemask_epi8(high)) << 16);
    while (mask != 0) {
      const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
      const std::size_t at = i + bit / 2;
      // First and last match; a short needle's middle is compared without a call.
      if (m <= 4 ? (m < 3 || s[at + 1] == find[1]) && (m < 4 || s[at + 2] == find[2])
                 : std::memcmp(s + at, find.data(), m * sizeof(char16_t)) == 0) {
        return at;
      }
      mask &= ~(3u << bit);
    }
  }
  for (; i + 7 <= last_start; i += 8) {
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(candidates(i)));
    while (mask != 0) {
      const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
      const std::size_t at = i + bit / 2;
      if (std::memcmp(s + at, find.data(), m * sizeof(char16_t)) == 0) return at;
      mask &= ~(3u << bit);
    }
  }
#endif
  for (; i <= last_start; ++i) {
    if (s[i] == first && s[i + m - 1] == last &&
        std::memcmp(s + i, find.data(), m * sizeof(char16_t)) == 0) {
      return i;
    }
  }
  return std::u16string_view::npos;
}

std::size_t FindTextBackward(std::u16string_view text, std::u16string_view find,
                             std::size_t last_start) {
  const std::size_t n = text.size();
  const std::size_t m = find.size();
  if (m == 0 || m > n) return std::u16string_view::npos;
  const char16_t* s = text.data();
  const char16_t first = find.front();
  const char16_t last = find.back();
  // Candidates are the starts 0 .. left - 1, tried from the top.
  std::size_t left = std::min(last_start, n - m) + 1;
#ifdef __SSE2__
  const __m128i firsts = _mm_set1_epi16(static_cast<short>(first));
  const __m128i lasts = _mm_set1_epi16(static_cast<short>(last));
  for (; left >= 8; left -= 8) {
    const std::size_t base = left - 8;
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base + m - 1));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi16(heads, firsts), _mm_cmpeq_epi16(tails, lasts))));
    while (mask != 0) {
      const auto bit = 31u - static_cast<unsigned>(__builtin_clz(mask));
      const std::size_t at = base + bit / 2;
      if (std::memcmp(s + at, find.data(), m * sizeof(char16_t)) == 0) return at;
      mask &= ~(3u << (bit & ~1u));
    }
  }
#endif
  while (left > 0) {
    const std::size_t i = --left;
    if (s[i] == first && s[i + m - 1] == last &&
        std::memcmp(s + i, find.data(), m * sizeof(char16_t)) == 0) {
      return i;
    }
  }
  return std::u16string_view::npos;
}

void FindEveryPair(std::u16string_view text, char16_t first, char16_t second,
                   std::vector<std::size_t>& starts) {
  starts.clear();
  const std::size_t n = text.size();
  const char16_t* s = text.data();
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i firsts = _mm_set1_epi16(static_cast<short>(first));
  const __m128i seconds = _mm_set1_epi16(static_cast<short>(second));
  for (; i + 9 <= n; i += 8) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i nexts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi16(heads, firsts), _mm_cmpeq_epi16(nexts, seconds))));
    while (mask != 0) {
      const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
      starts.push_back(i + bit / 2);
      mask &= ~(3u << bit);
    }
  }
#endif
  for (; i + 1 < n; ++i) {
    if (s[i] == first && s[i + 1] == second) starts.push_back(i);
  }
}

}  // namespace threadminder
