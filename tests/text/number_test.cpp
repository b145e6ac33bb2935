/*
 * Checks the number helpers on UTF-16 text. ReadNumber takes the number at the front of a text,
 * IsNumeric requires the whole text to be one number, RoundToWhole rounds a double into a
 * fixed-width integer, and FormatNumber and FormatPadded turn numbers back into text. The tables
 * fix the edge rules: which spaces are skipped, where reading stops, what happens outside the
 * double or integer range, and that FormatNumber output reads back as the same value.
 */
#include "text/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "text/cp932.h"

namespace threadminder {
namespace {

TEST(ReadNumber, TakesTheLeadingNumber) {
  struct Case {
    std::u16string text;
    double expected;
  } cases[] = {
      {u"", 0},          {u"abc", 0},         {u"a1", 0},      {u" 5", 5},     {u"1 2", 12},
      {u"3x", 3},        {u"-10000", -10000}, {u"2.5", 2.5},   {u"1e3", 1000}, {u"1E+2", 100},
      {u"1.5e-1", 0.15}, {u"1e", 1},          {u"1ex", 1},     {u"1e-", 1},    {u"e5", 0},
      {u".5", 0.5},      {u"-.5", -0.5},      {u"+7", 7},      {u"- 3", -3},   {u"\t\n 4 \t5", 45},
      {u"1,000", 1},     {u"5.", 5},          {u".", 0},       {u"-", 0},      {u"\r5", 0},
      {u"１２", 0},      {u"007", 7},         {u"1 e 2", 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadNumber(c.text), c.expected) << ToUtf8(c.text);
  }
  // Plain digits on both sides of the fifteen-digit shortcut.
  const Case digits[] = {
      {u"0", 0},
      {u"999999999999999", 999999999999999.0},
      {u"9007199254740993", 9007199254740992.0},
      {u"12345678901234567890", 12345678901234567890.0},
  };
  for (const Case& c : digits) {
    EXPECT_EQ(ReadNumber(c.text), c.expected) << ToUtf8(c.text);
  }
  // Beyond the range of a double: infinity or zero by magnitude, with the sign kept.
  EXPECT_EQ(ReadNumber(u"1e999"), HUGE_VAL);
  EXPECT_EQ(ReadNumber(u"-1e999"), -HUGE_VAL);
  EXPECT_EQ(ReadNumber(u"1" + std::u16string(400, u'0')), HUGE_VAL);
  EXPECT_EQ(ReadNumber(u"0.00000000000000000001e-999"), 0);
  EXPECT_EQ(ReadNumber(u"0." + std::u16string(400, u'0') + u"1"), 0);
  // The exponent is weighed together with the digits: 0.001e311 is 1e308, which is inside the
  // range even though 1e311 alone is not.
  EXPECT_EQ(ReadNumber(u"0.001e311"), 1e308);
  EXPECT_EQ(ReadNumber(u"0.0001e-330"), 0);
}

TEST(IsNumeric, WholeTextIsOneNumber) {
  struct Case {
    std::u16string text;
    bool expected;
  } cases[] = {
      {u"12", true},   {u" 12 ", true}, {u"-1.5e3", true}, {u"+.5", true},  {u"5.", true},
      {u"1 2", false}, {u"", false},    {u" ", false},     {u".", false},   {u"-", false},
      {u"1e", false},  {u"abc", false}, {u"3x", false},    {u"\t3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumeric(c.text), c.expected) << ToUtf8(c.text);
  }
}

// Halves go to the even neighbour for both signs, and values beyond the type clamp to its minimum
// or maximum. 2147483647.4 rounds down to the maximum without needing to clamp.
TEST(RoundToWhole, HalvesGoToEvenAndTheRangeSaturates) {
  struct Case {
    double value;
    std::int32_t expected;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.4, 0},
      {0.6, 1},
      {-0.4, 0},
      {1e20, std::numeric_limits<std::int32_t>::max()},
      {-1e20, std::numeric_limits<std::int32_t>::min()},
      {2147483647.4, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToWhole<std::int32_t>(c.value), c.expected) << c.value;
  }
  // NaN and positive infinity both give the minimum, not the maximum.
  EXPECT_EQ(RoundToWhole<std::int32_t>(std::nan("")), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RoundToWhole<std::int32_t>(HUGE_VAL), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RoundToWhole<std::int16_t>(40000), 32767);
  EXPECT_EQ(RoundToWhole<std::int16_t>(-32768.4), -32768);
  EXPECT_EQ(RoundToWhole<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(RoundToWhole<std::int64_t>(-9.3e18), std::numeric_limits<std::int64_t>::min());
  // 2^52 + 1 is odd but still exact in a double, and it comes back unchanged.
  EXPECT_EQ(RoundToWhole<std::int64_t>(4503599627370497.0), 4503599627370497LL);
  // Whole numbers at the edges of the range.
  EXPECT_EQ(RoundToWhole<std::int16_t>(32767), 32767);
  EXPECT_EQ(RoundToWhole<std::int16_t>(32768), 32767);
  EXPECT_EQ(RoundToWhole<std::int16_t>(-32768), -32768);
  EXPECT_EQ(RoundToWhole<std::int16_t>(-32769), -32768);
  EXPECT_EQ(RoundToWhole<std::int16_t>(-0.0), 0);
  // 2^63 is one past the int64 maximum and clamps, while -2^63 is exactly the minimum.
  // -9223372036854774784 is the next double above -2^63 and is kept exactly.
  EXPECT_EQ(RoundToWhole<std::int64_t>(9223372036854775808.0),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(RoundToWhole<std::int64_t>(-9223372036854775808.0),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(RoundToWhole<std::int64_t>(-9223372036854774784.0), -9223372036854774784LL);
}

TEST(FormatNumber, ShortestPlainDecimal) {
  struct Case {
    double value;
    std::u16string expected;
  } cases[] = {
      {60.5, u"60.5"},
      {101, u"101"},
      {-3, u"-3"},
      {0.1, u"0.1"},
      {1e6, u"1000000"},
      {-0.0, u"0"},
      {1234567.25, u"1234567.25"},
      {1e21, u"1e+21"},
      {1.5e-7, u"1.5e-07"},
      {0.000123, u"0.000123"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.value), c.expected) << c.value;
    // The text FormatNumber gives must read back through ReadNumber as the same double. -0.0
    // prints as "0", so plain 0 is expected for it.
    EXPECT_EQ(ReadNumber(FormatNumber(c.value)), c.value == 0 ? 0.0 : c.value);
  }
}

TEST(FormatPadded, PadsOnTheLeft) {
  // The zeros go after the sign, and a number longer than the width keeps all its digits.
  EXPECT_EQ(FormatPadded(5, 3), u"005");
  EXPECT_EQ(FormatPadded(1234, 3), u"1234");
  EXPECT_EQ(FormatPadded(0, 0), u"0");
  EXPECT_EQ(FormatPadded(-5, 3), u"-005");
  EXPECT_EQ(FormatPadded(std::numeric_limits<long long>::min(), 1), u"-9223372036854775808");
}

}  // namespace
}  // namespace threadminder
