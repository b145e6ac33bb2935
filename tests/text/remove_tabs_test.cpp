#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "text/search.h"
#include "text/text_find.h"

namespace threadminder {
namespace {

// Against the plain erase, on texts where TABs, CRs and LFs come alone, in runs, at both ends
// and on every lane of the eight-character steps.
TEST(RemoveTabsAndLineBreaks, RemovesWhatThePlainEraseRemoves) {
  const char16_t kAlphabet[] = u"\t\r\nab\u3042";
  std::mt19937 random(3);
  for (int round = 0; round < 40000; ++round) {
    UseWideSteps(round % 2 == 0);  // half the rounds with the narrow steps
    std::u16string text;
    for (std::size_t i = random() % 60; i > 0; --i) text += kAlphabet[random() % 6];
    std::u16string expected = text;
    std::erase_if(expected, [](char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n'; });
    RemoveTabsAndLineBreaks(text);
    ASSERT_EQ(text, expected);
  }
  UseWideSteps(true);
}

// The other control codes below 14 and codes above 0x7FFF sit beside the three that go: only
// the three are removed.
TEST(RemoveTabsAndLineBreaks, KeepsTheOtherLowCodes) {
  const std::u16string alphabet = {u'\t',   u'\r',   u'\n',     u'\0',     u'\x08',   u'\x0B',
                                   u'\x0C', u'\x0E', u'\x8009', u'\xFFFF', u'\x800D', u'a'};
  std::mt19937 random(4);
  for (int round = 0; round < 40000; ++round) {
    UseWideSteps(round % 2 == 0);  // half the rounds with the narrow steps
    std::u16string text;
    for (std::size_t i = random() % 70; i > 0; --i) text += alphabet[random() % alphabet.size()];
    std::u16string expected = text;
    std::erase_if(expected, [](char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n'; });
    RemoveTabsAndLineBreaks(text);
    ASSERT_EQ(text, expected);
  }
  UseWideSteps(true);
}

}  // namespace
}  // namespace threadminder
