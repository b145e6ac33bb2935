/*
 * Finds a UTF-16 needle by first picking candidate starts, where the text's characters at the
 * start and at start + m - 1 equal the needle's first and last, and then comparing only those
 * candidates in full. FindText passes one index `i` through stages, and each stage picks up where
 * the previous one stopped. The stages are AVX2 steps of 32 starts (when wide_steps is set), SSE2
 * steps of 16 and then 8, and finally single starts. FindTextBackward works the same way downward
 * in SSE2 steps of 8, and FindEveryPair records every two-character pair. The only shared state is
 * wide_steps, which is set from the CPU check during static initialization and changed only by
 * UseWideSteps.
 */
#include "text/text_find.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TM_WIDE_STEPS 1
#endif

namespace threadminder {
namespace {

bool HasAvx2() {
#ifdef TM_WIDE_STEPS
  __builtin_cpu_init();  // this may run before libgcc's own start-up detection
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// FindText reads this on every call; UseWideSteps can turn it off at any time, but can turn it on
// only where HasAvx2 agrees.
bool wide_steps = HasAvx2();

// A candidate whose first and last characters match; a short needle's middle is compared
// without a call.
bool Matches(const char16_t* at, std::u16string_view find) {
  const std::size_t m = find.size();
  // Callers have already matched at[0] and at[m - 1], so a needle of up to four characters has
  // only indices 1 and 2 left to check. For m = 2 the answer is true at once; for m = 3 only at[1]
  // is compared.
  if (m <= 4) return (m < 3 || at[1] == find[1]) && (m < 4 || at[2] == find[2]);
  return std::memcmp(at, find.data(), m * sizeof(char16_t)) == 0;
}

#ifdef TM_WIDE_STEPS
#define TM_AVX2 __attribute__((target("avx2")))

// The starts `at` .. `at` + 15 whose first and last characters match, two bits each.
TM_AVX2 inline unsigned WideCandidates(const char16_t* s, std::size_t at, std::size_t m,
                                       __m256i firsts, __m256i lasts) {
  const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at));
  // The caller keeps at + 15 <= n - m, so the last character loaded here, at + m - 1 + 15, is at
  // most n - 1.
  const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at + m - 1));
  return static_cast<unsigned>(_mm256_movemask_epi8(
      _mm256_and_si256(_mm256_cmpeq_epi16(heads, firsts), _mm256_cmpeq_epi16(tails, lasts))));
}

// FindText's scan 32 starts a step; leaves `i` at the first start it did not look at.
TM_AVX2 std::size_t FindWide(const char16_t* s, std::u16string_view find, std::size_t& i,
                             std::size_t last_start) {
  const std::size_t m = find.size();
  const __m256i firsts = _mm256_set1_epi16(static_cast<short>(find.front()));
  const __m256i lasts = _mm256_set1_epi16(static_cast<short>(find.back()));
  // Both halves must be valid starts. With last_start = 40, one step covers starts 0..31 and
  // leaves i = 32 for the narrower loops.
  for (; i + 31 <= last_start; i += 32) {
    const unsigned low = WideCandidates(s, i, m, firsts, lasts);
    const unsigned high = WideCandidates(s, i + 16, m, firsts, lasts);
    if ((low | high) == 0) continue;
    // The low half is searched first, so the first full match returned is the leftmost.
    for (unsigned mask = low, half = 0; half < 2; mask = high, ++half) {
      while (mask != 0) {
        const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
        const std::size_t at = i + 16 * half + bit / 2;
        if (Matches(s + at, find)) return at;
        // A matching 16-bit lane sets two adjacent mask bits, and its lowest set bit is always the
        // even one. So bit / 2 is the lane's offset, and this line clears exactly that lane.
        mask &= ~(3u << bit);
      }
    }
  }
  return std::u16string_view::npos;
}
#endif

}  // namespace

bool WideSteps() { return wide_steps; }

void UseWideSteps(bool use) { wide_steps = use && HasAvx2(); }

std::size_t FindText(std::u16string_view text, std::u16string_view find, std::size_t from) {
  const std::size_t n = text.size();
  const std::size_t m = find.size();
  // m > n is tested before n - m is computed, so the subtraction cannot wrap. An empty needle
  // gives npos, unlike std::u16string_view::find.
  if (m == 0 || m > n || from > n - m) return std::u16string_view::npos;
  const std::size_t last_start = n - m;
  const char16_t* s = text.data();
  const char16_t first = find.front();
  const char16_t last = find.back();
  std::size_t i = from;
#ifdef TM_WIDE_STEPS
  // When FindWide finds nothing, it has already advanced `i` past every start it checked, and the
  // SSE2 loops carry on from there.
  if (wide_steps && i + 31 <= last_start) {
    if (const std::size_t at = FindWide(s, find, i, last_start); at != std::u16string_view::npos)
      return at;
  }
#endif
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
    // The high half's bits are shifted up by 16, so bit / 2 still gives the offset from i, from 0
    // to 15.
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(low)) |
                (static_cast<unsigned>(_mm_movemask_epi8(high)) << 16);
    while (mask != 0) {
      const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
      const std::size_t at = i + bit / 2;
      if (Matches(s + at, find)) return at;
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
  // Unlike in FindText, last_start may be larger than n - m (the default npos included); it is
  // clamped to n - m.
  if (m == 0 || m > n) return std::u16string_view::npos;
  const char16_t* s = text.data();
  const char16_t first = find.front();
  const char16_t last = find.back();
  // Candidates are the starts 0 .. left - 1, tried from the top.
  std::size_t left = std::min(last_start, n - m) + 1;
#ifdef __SSE2__
  const __m128i firsts = _mm_set1_epi16(static_cast<short>(first));
  const __m128i lasts = _mm_set1_epi16(static_cast<short>(last));
  // Each step covers starts base..left - 1, all at most n - m, so the tail load stays inside the
  // text. Steps move downward, so the first full match found is the last occurrence.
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
      // clz finds a lane's odd upper bit, and clearing from bit & ~1 removes both of its bits. For
      // example, a match in lane 5 sets bits 10 and 11; clz finds 11, and 3u << 10 clears both.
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
  // The test is i + 9 <= n because the second load reads s[i + 1] through s[i + 8]. Overlapping
  // pairs are all kept, so the pair (a, a) in "aaa" gives 0 and 1.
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
  // Positions are appended in increasing order; a text shorter than two characters gives none.
  for (; i + 1 < n; ++i) {
    if (s[i] == first && s[i + 1] == second) starts.push_back(i);
  }
}

}  // namespace threadminder
