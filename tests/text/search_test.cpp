/*
 * Checks the search and text helpers, both on fixed cases and against the simple step-by-step
 * versions in the reference namespace. Random texts over tiny alphabets make overlaps, case
 * differences and link markup common, and every fast function must match its reference on each of
 * them. Positions throughout are 1-based, with 0 meaning not found.
 */
#include "text/search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/cp932.h"

namespace threadminder {
namespace {

// Straightforward versions of the search rules, step by step, to compare the fast ones with.
namespace reference {

// Only a to z are folded, so the reference's case-blind search treats full-width and accented
// letters as different.
std::u16string Upper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
  }
  return out;
}

// 1-based position of `find` at or after `s`; an empty `find` matches at every character.
std::size_t InStr(std::size_t s, std::u16string_view text, std::u16string_view find) {
  // A start of 0 is read as 1. A start past the end gives 0 even when find is empty, so an empty
  // find in empty text finds nothing.
  if (s == 0) s = 1;
  if (s > text.size()) return 0;
  // A find longer than the rest of the text ends the loop without a match.
  for (std::size_t p = s - 1; p + find.size() <= text.size(); ++p) {
    if (text.substr(p, find.size()) == find) return p + 1;
  }
  return 0;
}

// Returns the start of the last match that begins at or before limit; the match itself may run
// past limit. For "abcab" and "ab" with start 1 and limit 4, the matches are at 1 and 4, so the
// result is 4.
std::size_t FindLast(std::u16string_view text, std::u16string_view find, std::size_t start,
                     std::size_t limit) {
  std::size_t result = 0;
  std::size_t s = start;
  for (;;) {
    std::size_t p = InStr(s, text, find);
    if (p == 0 || p > limit) return result;
    result = p;
    // Stepping one place past the match, rather than past its length, counts overlapping matches:
    // "aaaa" and "aa" match at 1, 2 and 3.
    s = p + 1;
  }
}

std::size_t FindNth(std::u16string_view text, std::u16string_view find, long long n) {
  // An n of zero or beyond plus or minus 10000 gives 0 without searching.
  if (n == 0 || n > 10000 || n < -10000) return 0;
  std::size_t result = 0;
  if (n > 0) {
    std::size_t s = 1;
    for (long long k = 0; k < n; ++k) {
      std::size_t p = InStr(s, text, find);
      if (p == 0) return 0;
      result = p;
      s = p + 1;
    }
    return result;
  }
  // Counting from the end: each round takes the last match within limit, then lowers limit to just
  // before it. For "xabxab" and "ab" with n = -2, limit 6 finds 5, then limit 4 finds 2.
  std::size_t limit = text.size();
  for (long long k = 0; k < -n; ++k) {
    std::size_t p = FindLast(text, find, 1, limit);
    if (p == 0) return 0;
    result = p;
    // When p is 1, limit becomes 0 and the next round finds nothing.
    limit = p - 1;
  }
  return result;
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view find,
                          std::u16string_view replacement, bool ignore_case) {
  // An empty find returns the text unchanged, never inserting at every position.
  if (find.empty()) return std::u16string(text);
  std::u16string done;
  std::u16string rest(text);
  for (;;) {
    // Only the search is case-blind; the pieces copied to done keep their own case.
    std::size_t p = ignore_case ? InStr(1, Upper(rest), Upper(find)) : InStr(1, rest, find);
    if (p == 0) return done + rest;
    done += rest.substr(0, p - 1);
    done += replacement;
    // The search resumes after the replaced text, so a replacement is never searched again: "aaa"
    // with "a" replaced by "aa" gives "aaaaaa".
    rest = rest.substr(p - 1 + find.size());
  }
}

// Broken link markup leaves the text as it stands at that point.
std::u16string RemoveLinks(std::u16string_view input) {
  // Each round joins the text before the first "<A", the text between that tag's '>' and the first
  // "</A>" after it, and the rest. The search then starts over, so pieces joined by a cut can form
  // a new "<A".
  std::u16string text(input);
  for (;;) {
    std::u16string upper = Upper(text);
    std::size_t p1 = upper.find(u"<A");
    if (p1 == std::u16string::npos) return text;
    std::size_t p2 = upper.find(u'>', p1);
    if (p2 == std::u16string::npos) return text;
    std::size_t p3 = upper.find(u"</A>", p2);
    if (p3 == std::u16string::npos) return text;
    // p3 + 4 skips the four characters of "</A>".
    text = text.substr(0, p1) + text.substr(p2 + 1, p3 - p2 - 1) + text.substr(p3 + 4);
  }
}

}  // namespace reference

std::u16string RandomText(std::mt19937& rng, std::u16string_view alphabet, std::size_t max_len) {
  // The length is drawn from 0 to max_len inclusive, so empty texts occur.
  std::size_t len = std::uniform_int_distribution<std::size_t>(0, max_len)(rng);
  std::u16string out;
  for (std::size_t i = 0; i < len; ++i) {
    out.push_back(
        alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)]);
  }
  return out;
}

TEST(FindNth, CountsFromEitherEnd) {
  struct Case {
    std::u16string text;
    std::u16string find;
    long long n;
    std::size_t expected;
  } cases[] = {
      {u"xabxab", u"ab", 1, 2},  {u"xabxab", u"ab", 2, 5},     {u"xabxab", u"ab", -1, 5},
      {u"xabxab", u"ab", -2, 2}, {u"xabxab", u"ab", 3, 0},     {u"xabxab", u"ab", -3, 0},
      {u"xabxab", u"ab", 0, 0},  {u"xabxab", u"ab", 10001, 0}, {u"xabxab", u"ab", -10001, 0},
      {u"aaa", u"aa", 2, 2},     {u"aaa", u"aa", -2, 1},       {u"aaa", u"aa", -1, 2},
      {u"abc", u"", 2, 2},       {u"abc", u"", -1, 3},         {u"abc", u"", 4, 0},
      {u"", u"", 1, 0},          {u"", u"a", -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindNth(c.text, c.find, c.n), c.expected)
        << ToUtf8(c.text) << " / " << ToUtf8(c.find) << " / " << c.n;
  }
}

// Each copy of "<dt>x" is five characters. The 10000th match from the start is copy 10000 at
// 49996, and the 10000th from the end is copy 10001 at 50001; the last check cuts the page to 9999
// copies, which leaves too few.
TEST(FindNth, ReachesTenThousandOnALongPage) {
  std::u16string page;
  for (int i = 0; i < 20000; ++i) page += u"<dt>x";
  const std::size_t unit = 5;
  EXPECT_EQ(FindNth(page, u"<dt>", 10000), (10000 - 1) * unit + 1);
  EXPECT_EQ(FindNth(page, u"<dt>", -10000), (20000 - 10000) * unit + 1);
  EXPECT_EQ(FindNth(page.substr(0, 9999 * unit), u"<dt>", -10000), 0u);
}

TEST(FindLast, FindsTheLastStartWithinTheLimit) {
  struct Case {
    std::u16string text;
    std::u16string find;
    std::size_t start;
    std::size_t limit;
    std::size_t expected;
  } cases[] = {
      {u"a<b<c", u"<", 1, 3, 2},     {u"a<b<c", u"<", 1, kNoLimit, 4},
      {u"aaaa", u"aa", 1, 4, 3},                                      // overlapping matches count
      {u"abcab", u"ab", 1, 4, 4},                                     // may run past the limit
      {u"abcab", u"ab", 2, 3, 0},    {u"abc", u"a", 4, kNoLimit, 0},  // start beyond the end
      {u"abc", u"", 2, kNoLimit, 3}, {u"abc", u"", 1, 2, 2},
      {u"abc", u"", 3, 2, 0},        {u"abc", u"x", 1, kNoLimit, 0},
      {u"abc", u"c", 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLast(c.text, c.find, c.start, c.limit), c.expected)
        << ToUtf8(c.text) << " / " << ToUtf8(c.find) << " " << c.start << " " << c.limit;
  }
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    std::u16string text, find, replacement;
    bool ignore_case;
    std::u16string expected;
  } cases[] = {
      {u"aBcAb", u"ab", u"X", true, u"XcX"},
      {u"aBcAb", u"ab", u"X", false, u"aBcAb"},
      {u"aaa", u"aa", u"b", false, u"ba"},
      {u"aaa", u"a", u"aa", false, u"aaaaaa"},
      {u"abc", u"", u"X", false, u"abc"},
      {u"ＡＢ ab", u"ａｂ", u"X", true, u"ＡＢ ab"},  // only ASCII letters fold
      {u"<BR><br>", u"<br>", u"\r\n", true, u"\r\n\r\n"},
      {u"", u"a", u"b", false, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement, c.ignore_case), c.expected)
        << ToUtf8(c.text) << " / " << ToUtf8(c.find);
  }
}

TEST(EscapeUrl, EscapesTheTwelveCharactersOnce) {
  // The twelve characters are %, space, ! # $ & ' ( ) + ; and =, written in lower-case hex. '%' is
  // escaped too, so "%20" becomes "%2520", while '/', '?' and non-ASCII characters stay as they
  // are.
  EXPECT_EQ(EscapeUrl(u"50% a=b"), u"50%25%20a%3db");
  EXPECT_EQ(EscapeUrl(u"!#$&'()+;="), u"%21%23%24%26%27%28%29%2b%3b%3d");
  EXPECT_EQ(EscapeUrl(u"%20"), u"%2520");
  EXPECT_EQ(EscapeUrl(u"a/b?c 亜"), u"a/b?c%20亜");
}

TEST(RemoveLinks, KeepsTheLinkText) {
  struct Case {
    std::u16string text, expected;
  } cases[] = {
      {u"x<a href=y>link</a>z", u"xlinkz"},
      {u"<A HREF=y>1</A> and <a>2</a>", u"1 and 2"},
      {u"<abbr>t</a>", u"t"},  // any tag beginning with A counts
      {u"<a><a>x</a></a>y", u"xy"},
      {u"no links", u"no links"},
      // Broken markup: well-formed links before it go, the rest stays as it is.
      {u"<a>1</a> <a href=x", u"1 <a href=x"},
      {u"<a>1</a> <a>2 no end", u"1 <a>2 no end"},
      {u"x<<a>abc</a>", u"x<abc"},  // "<a" formed by the cut is itself a broken link
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveLinks(c.text), c.expected) << ToUtf8(c.text);
  }
}

TEST(StripMarkup, KeepsVisibleCharacters) {
  struct Case {
    std::u16string text, expected;
  } cases[] = {
      {u"a <b>b</b> <!-- c --> d", u"ab->d"},
      {u"", u""},
      {u"x\t\r\ny　z", u"xy　z"},
      {u"<!-- a <!-- b --> c -->d", u"->d"},
      {u"<p class=\"x\">text", u"text"},
      {u"a<!-", u"a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripMarkup(c.text), c.expected) << ToUtf8(c.text);
  }
}

TEST(WeekdayKanji, NamesTheDayOrGivesFullWidthSpace) {
  // 2001-01-01 was a Monday. An impossible date such as February 30, or no date at all, gives the
  // ideographic space U+3000.
  EXPECT_EQ(WeekdayKanji(DateTime{2001, 1, 1}), u'月');
  EXPECT_EQ(WeekdayKanji(DateTime{2001, 2, 3}), u'土');
  EXPECT_EQ(WeekdayKanji(DateTime{2001, 1, 7}), u'日');
  EXPECT_EQ(WeekdayKanji(DateTime{2001, 2, 30}), u'\u3000');
  EXPECT_EQ(WeekdayKanji(std::nullopt), u'\u3000');
}

TEST(TextHelpers, UpperCaseAndTrimTouchOnlyAscii) {
  EXPECT_EQ(ToUpperAscii(u"abZ1ａé"), u"ABZ1ａé");
  EXPECT_EQ(TrimSpaces(u"  a b  "), u"a b");
  // Only ASCII spaces are trimmed; a tab and U+3000 at the ends stay.
  EXPECT_EQ(TrimSpaces(u"\ta\u3000"), u"\ta\u3000");
  EXPECT_EQ(TrimSpaces(u"   "), u"");
}

// The fast searches give what the step-by-step rules give, on many small random texts.
TEST(SearchProperty, MatchesTheStepByStepRules) {
  std::mt19937 rng(12345);
  // The limits include 0 and kNoLimit, and start goes up to 14 while texts are at most 12 long, so
  // starts past the end are tried.
  const std::size_t limits[] = {0, 1, 2, 3, 5, 8, 13, kNoLimit};
  for (int trial = 0; trial < 20000; ++trial) {
    std::u16string text = RandomText(rng, u"abA", 12);
    std::u16string find = RandomText(rng, u"abA", 3);
    // n runs from -14 to 14, which covers zero and counts larger than any text could hold.
    long long n = std::uniform_int_distribution<long long>(-14, 14)(rng);
    std::size_t start = std::uniform_int_distribution<std::size_t>(0, 14)(rng);
    std::size_t limit = limits[trial % 8];
    ASSERT_EQ(FindNth(text, find, n), reference::FindNth(text, find, n))
        << ToUtf8(text) << " / " << ToUtf8(find) << " " << n;
    // Start 0 is left out of the FindLast comparison; the reference's InStr would read it as 1.
    if (start > 0) {
      ASSERT_EQ(FindLast(text, find, start, limit), reference::FindLast(text, find, start, limit))
          << ToUtf8(text) << " / " << ToUtf8(find) << " " << start << " " << limit;
    }
    // Odd and even trials alternate between case-blind and exact replacement.
    bool ignore_case = trial % 2 == 0;
    ASSERT_EQ(ReplaceAll(text, find, u"x", ignore_case),
              reference::ReplaceAll(text, find, u"x", ignore_case))
        << ToUtf8(text) << " / " << ToUtf8(find);
  }
}

TEST(SearchProperty, RemoveLinksMatchesTheStepByStepRule) {
  std::mt19937 rng(777);
  for (int trial = 0; trial < 50000; ++trial) {
    // '<' appears twice in the alphabet, so it is drawn more often and tags form often.
    std::u16string text = RandomText(rng, u"<<aA>/x", 40);
    ASSERT_EQ(RemoveLinks(text), reference::RemoveLinks(text)) << ToUtf8(text);
  }
  // Longer texts built from whole tags, so that links nest and chain.
  const std::u16string pieces[] = {u"<a>", u"<A x>", u"</a>", u"</A>", u"<",
                                   u"a",   u"x",     u">",    u"</"};
  for (int trial = 0; trial < 5000; ++trial) {
    std::u16string text;
    int count = std::uniform_int_distribution<int>(0, 30)(rng);
    for (int k = 0; k < count; ++k) text += pieces[std::uniform_int_distribution<int>(0, 8)(rng)];
    ASSERT_EQ(RemoveLinks(text), reference::RemoveLinks(text)) << ToUtf8(text);
  }
}

TEST(RemoveLinks, DeeplyNestedLinksOnALongPage) {
  std::u16string page;
  const int depth = 50000;
  // Each round pairs the first opening tag with the first "</a>" after it, so 50000 rounds are
  // needed to reach "text"; the fast version must reach the same result on a page this deep.
  for (int i = 0; i < depth; ++i) page += u"<a href=x>";
  page += u"text";
  for (int i = 0; i < depth; ++i) page += u"</a>";
  EXPECT_EQ(RemoveLinks(page), u"text");
}

}  // namespace
}  // namespace threadminder
