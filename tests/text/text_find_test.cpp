/*
 * Checks the fast text searches against std::u16string_view's own find and rfind on tens of
 * thousands of random three-letter texts, with a fixed seed so any failure repeats. Rounds
 * alternate between wide and narrow steps through UseWideSteps, and FindEveryPair is compared with
 * a loop of plain finds that collects every overlapping position.
 */
#include "text/text_find.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace threadminder {
namespace {

// Texts over three letters, so matches overlap, sit at both ends and fall on every lane of the
// eight-character steps.
std::u16string RandomText(std::mt19937& random, std::size_t length) {
  std::u16string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + random() % 3);
  return text;
}

TEST(FindText, BothDirectionsFindWhatThePlainSearchFinds) {
  std::mt19937 random(15);
  for (int round = 0; round < 40000; ++round) {
    // Half the rounds with the narrow steps, whatever the processor has.
    UseWideSteps(round % 2 == 0);
    const std::u16string text = RandomText(random, random() % 70);
    const std::u16string find = RandomText(random, 1 + random() % 5);
    // The start runs up to two past the end, so starts beyond the text are covered as well: there
    // find answers npos and rfind clamps to the last possible start.
    const std::size_t from = random() % (text.size() + 3);
    const std::u16string_view view = text;
    ASSERT_EQ(FindText(text, find, from), view.find(find, from))
        << "text " << text.size() << " from " << from;
    ASSERT_EQ(FindTextBackward(text, find, from), view.rfind(find, from))
        << "text " << text.size() << " last start " << from;
    // With no start given, the backward search covers the whole text, as rfind does with its
    // default npos.
    ASSERT_EQ(FindTextBackward(text, find), view.rfind(find));
  }
  // Restores wide steps for the tests that run after this one.
  UseWideSteps(true);
}

TEST(FindEveryPair, FindsEveryPositionThePlainSearchFinds) {
  std::mt19937 random(16);
  for (int round = 0; round < 20000; ++round) {
    const std::u16string text = RandomText(random, random() % 70);
    const auto first = static_cast<char16_t>(u'a' + random() % 3);
    const auto second = static_cast<char16_t>(u'a' + random() % 3);
    const std::u16string pair{first, second};
    std::vector<std::size_t> expected;
    for (std::size_t at = text.find(pair); at != std::u16string::npos; at = text.find(pair, at + 1))
      expected.push_back(at);
    // The 99 already in the vector shows that FindEveryPair replaces what was there rather than
    // appending to it.
    std::vector<std::size_t> starts = {99};
    FindEveryPair(text, first, second, starts);
    ASSERT_EQ(starts, expected) << "text " << text.size();
  }
}

// An empty needle differs from std::find, which would answer the start position. The random rounds
// never draw one, since their needles are at least one letter long.
TEST(FindText, EmptyNeedleIsNeverFound) {
  EXPECT_EQ(FindText(u"abc", u""), std::u16string_view::npos);
  EXPECT_EQ(FindTextBackward(u"abc", u""), std::u16string_view::npos);
  EXPECT_EQ(FindTextBackward(u"", u"a"), std::u16string_view::npos);
}

}  // namespace
}  // namespace threadminder
