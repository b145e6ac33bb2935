#include "text/search.h"

#include <algorithm>
#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "text/text_find.h"

namespace threadminder {
namespace {

constexpr std::size_t kNpos = std::u16string_view::npos;
constexpr long long kMaxCount = 10000;

char16_t UpperAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
}

// First occurrence starting at or after the 0-based `from`; an empty `find` matches at every
// character of the text (never after its end).
std::size_t FindFrom(std::u16string_view text, std::u16string_view find, std::size_t from) {
  if (from >= text.size()) return kNpos;
  return find.empty() ? from : FindText(text, find, from);
}

}  // namespace

std::size_t FindLast(std::u16string_view text, std::u16string_view find, std::size_t start,
                     std::size_t limit) {
  if (start == 0) start = 1;
  const std::size_t last = std::min(limit, text.size());
  if (last == 0 || start > last) return 0;
  // The last match whose first character lies at or before `last`; it may run past `last`.
  std::size_t p = find.empty() ? last - 1 : FindTextBackward(text, find, last - 1);
  if (p == kNpos || p + 1 < start) return 0;
  return p + 1;
}

std::size_t FindNth(std::u16string_view text, std::u16string_view find, long long n) {
  if (n == 0 || n > kMaxCount || n < -kMaxCount) return 0;
  std::size_t result = 0;
  if (n > 0) {
    std::size_t from = 0;
    for (long long k = 0; k < n; ++k) {
      std::size_t p = FindFrom(text, find, from);
      if (p == kNpos) return 0;
      result = p + 1;
      from = p + 1;
    }
    return result;
  }
  std::size_t limit = text.size();
  for (long long k = 0; k < -n; ++k) {
    std::size_t p = FindLast(text, find, 1, limit);
    if (p == 0) return 0;
    result = p;
    limit = p - 1;
  }
  return result;
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view find,
                          std::u16string_view replacement, bool ignore_case) {
  if (find.empty()) return std::u16string(text);
  std::u16string upper_text;
  std::u16string upper_find;
  std::u16string_view haystack = text;
  std::u16string_view needle = find;
  if (ignore_case) {
    upper_text = ToUpperAscii(text);
    upper_find = ToUpperAscii(find);
    haystack = upper_text;
    needle = upper_find;
  }
  std::size_t p = FindText(haystack, needle);
  if (p == kNpos) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  std::size_t rest = 0;
  while (p != kNpos) {
    out.append(text.substr(rest, p - rest));
    out.append(replacement);
    rest = p + find.size();
    p = FindText(haystack, needle, rest);
  }
  out.append(text.substr(rest));
  return out;
}

std::u16string EscapeUrl(std::u16string_view text) {
  // One pass gives the same text as the twelve replacements in turn: '%' goes first and no
  // escape contains a character replaced after it.
  static constexpr auto kEscapes = [] {
    std::array<std::u16string_view, 128> t{};
    t[u'%'] = u"%25";
    t[u' '] = u"%20";
    t[u'!'] = u"%21";
    t[u'#'] = u"%23";
    t[u'$'] = u"%24";
    t[u'&'] = u"%26";
    t[u'\''] = u"%27";
    t[u'('] = u"%28";
    t[u')'] = u"%29";
    t[u'+'] = u"%2b";
    t[u';'] = u"%3b";
    t[u'='] = u"%3d";
    return t;
  }();
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < kEscapes.size() && !kEscapes[c].empty()) {
      out.append(kEscapes[c]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string RemoveLinks(std::u16string_view text) {
  // Each step removes the first "<A...>" and the first "</A>" after it, then looks again from
  // the start of the changed text. The work is done in place in one buffer:
  //   w[0, o)  text before the next "<A" (never holds "<A" itself, but may end in '<'),
  //   w[r, e)  the text after it, already moved together,
  //   w[s, n)  the untouched rest of the input.
  // `junction` is where the last "</A>" was cut out; the link text before it holds no "</A>",
  // so the search for the next one starts just before that point instead of scanning it again.
  std::u16string w(text);
  const std::size_t n = w.size();
  std::size_t o = 0, r = 0, e = 0, s = 0, junction = 0;

  auto pull = [&](std::size_t want) {  // make w[r, e) at least `want` long if the input allows
    while (e - r < want && s < n) w[e++] = w[s++];
  };
  auto finish = [&]() {
    w.erase(o, r - o);  // now w[o, o + (e - r)) is the moved text
    std::size_t moved_end = o + (e - r);
    std::size_t tail = s - (r - o);
    w.erase(moved_end, tail - moved_end);
    return w;
  };

  for (;;) {
    // The first "<A": it may begin with the last character kept.
    pull(1);
    const bool straddle = o > 0 && w[o - 1] == u'<' && e > r && UpperAscii(w[r]) == u'A';
    if (!straddle) {
      for (;;) {
        pull(2);
        if (e - r < 2) {
          while (r < e) w[o++] = w[r++];
          return finish();
        }
        if (w[r] == u'<' && UpperAscii(w[r + 1]) == u'A') break;
        w[o++] = w[r++];
      }
    }
    // The first '>' at or after it.
    std::size_t g = straddle ? r : r + 1;
    for (;;) {
      pull(g - r + 1);
      if (g >= e) return finish();  // no '>': the text stays as it is
      if (w[g] == u'>') break;
      ++g;
    }
    // The first "</A>" after the '>'.
    std::size_t j = g + 1;
    if (junction >= 3 && junction - 3 > j) j = junction - 3;
    for (;;) {
      pull(j - r + 4);
      if (j + 4 > e) return finish();  // no "</A>": the text stays as it is
      if (w[j] == u'<' && w[j + 1] == u'/' && UpperAscii(w[j + 2]) == u'A' && w[j + 3] == u'>') {
        break;
      }
      ++j;
    }
    // Cut out "</A>" (anything already moved past it closes up) and the opening tag.
    std::copy(w.begin() + static_cast<std::ptrdiff_t>(j + 4),
              w.begin() + static_cast<std::ptrdiff_t>(e),
              w.begin() + static_cast<std::ptrdiff_t>(j));
    e -= 4;
    junction = j;
    if (straddle) --o;
    r = g + 1;
  }
}

std::u16string StripMarkup(std::u16string_view text) {
  std::u16string out;
  int comment = 0;
  int tag = 0;
  const std::size_t n = text.size();
  for (std::size_t j = 0; j < n; ++j) {
    if (text[j] == u'<' && j + 2 < n && text[j + 1] == u'!' && text[j + 2] == u'-') {
      ++comment;
      continue;
    }
    if (comment > 0) {
      if (text[j] != u'-' || j + 1 >= n || text[j + 1] != u'>') continue;
      --comment;
      if (comment > 0) continue;
    }
    char16_t c = text[j];
    if (c == u'<') ++tag;
    if (tag == 0 && c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') out.push_back(c);
    if (c == u'>') tag = 0;
  }
  return out;
}

char16_t WeekdayKanji(const std::optional<DateTime>& value) {
  static constexpr char16_t kNames[] = u"日月火水木金土";
  if (!value || !IsValidDate(*value)) return u'\u3000';
  return kNames[Weekday(*value)];
}

namespace {

bool IsTabOrLineBreak(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }

#if defined(__x86_64__) && defined(__GNUC__)
// Moves `i` over the blocks of 32 characters that hold no code below 14, up to the first that
// does (or the last whole block); with AVX2 only, see WideSteps.
__attribute__((target("avx2"))) void SkipWide(const char16_t* s, std::size_t n, std::size_t& i) {
  const __m256i thirteen = _mm256_set1_epi16(13);
  const __m256i zero = _mm256_setzero_si256();
  for (; i + 32 <= n; i += 32) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 16));
    const __m256i low = _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_subs_epu16(v0, thirteen), zero),
                                        _mm256_cmpeq_epi16(_mm256_subs_epu16(v1, thirteen), zero));
    if (_mm256_movemask_epi8(low) != 0) return;
  }
}
#endif

// Index of the first TAB, CR or LF at or after `from`, or the size. Sixteen characters at a
// time are first tested for any code below 14 (one compare instead of three); only a block
// that holds one is tested for the three exactly.
std::size_t NextTabOrLineBreak(const char16_t* s, std::size_t n, std::size_t from) {
  std::size_t i = from;
#if defined(__x86_64__) && defined(__GNUC__)
  if (WideSteps()) SkipWide(s, n, i);
#endif
#ifdef __SSE2__
  const __m128i tab = _mm_set1_epi16(u'\t');
  const __m128i lf = _mm_set1_epi16(u'\n');
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i thirteen = _mm_set1_epi16(13);
  const __m128i zero = _mm_setzero_si128();
  auto exact = [&](__m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, lf)), _mm_cmpeq_epi16(v, cr))));
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
    // A code at most 13 saturates to zero.
    const __m128i low = _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v0, thirteen), zero),
                                     _mm_cmpeq_epi16(_mm_subs_epu16(v1, thirteen), zero));
    if (_mm_movemask_epi8(low) == 0) continue;
    if (const unsigned mask = exact(v0) | (exact(v1) << 16); mask != 0) {
      return i + static_cast<unsigned>(__builtin_ctz(mask)) / 2;
    }
  }
  for (; i + 8 <= n; i += 8) {
    if (const unsigned mask = exact(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        mask != 0) {
      return i + static_cast<unsigned>(__builtin_ctz(mask)) / 2;
    }
  }
#endif
  while (i < n && !IsTabOrLineBreak(s[i])) ++i;
  return i;
}

}  // namespace

void RemoveTabsAndLineBreaks(std::u16string& text) {
  const std::size_t n = text.size();
  char16_t* s = text.data();
  std::size_t read = NextTabOrLineBreak(s, n, 0);
  std::size_t write = read;
  // Each run between removed characters moves down once.
  while (read < n) {
    while (read < n && IsTabOrLineBreak(s[read])) ++read;
    const std::size_t end = NextTabOrLineBreak(s, n, read);
    std::copy(s + read, s + end, s + write);
    write += end - read;
    read = end;
  }
  text.resize(write);
}

std::u16string ToUpperAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = UpperAscii(c);
  return out;
}

std::u16string_view TrimSpaces(std::u16string_view text) {
  std::size_t first = text.find_first_not_of(u' ');
  if (first == kNpos) return {};
  std::size_t last = text.find_last_not_of(u' ');
  return text.substr(first, last - first + 1);
}

}  // namespace threadminder
