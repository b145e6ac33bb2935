/*
 * Tests the memory and name reporting behind the version text: FormatByteCount groups digits,
 * ReadMemInfo turns meminfo text into byte counts, ReadSystemFacts adds the host and user names,
 * and VersionText assembles all of it into CR LF separated lines. The memory tests push values
 * past 32 bits and up to the 64-bit maximum, so any narrowing or overflowing arithmetic shows up
 * as a wrong string. Usage lines are checked through LineValue, which pulls one line's value out
 * of the whole text.
 */
#include "view/version_text.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>

#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::TempDir;

// Largest 64-bit count: the top of the digit-grouping range and the value that parsing saturates
// to.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Facts whose usage is known in advance: (17179869184 - 4294967296) / 17179869184 is exactly 75%,
// and 1 byte used of 2000 virtual rounds down to 0%.
SystemFacts SampleFacts() {
  SystemFacts facts;
  facts.computer_name = u"desk";
  facts.user_name = u"山田";
  facts.total_physical = 17179869184;  // beyond 32 bits on purpose
  facts.available_physical = 4294967296;
  facts.total_virtual = 2000;
  facts.available_virtual = 1999;
  return facts;
}

// The text between `head` and the next CR LF (or the end).
std::u16string LineValue(const std::u16string& text, std::u16string_view head) {
  const std::size_t at = text.find(head);
  if (at == std::u16string::npos) return u"(missing)";
  const std::size_t from = at + head.size();
  // With no CR LF after the value, find returns npos, and npos - from still exceeds what remains,
  // so substr takes the rest of the text.
  return text.substr(from, text.find(u"\r\n", from) - from);
}

TEST(FormatByteCountTest, GroupsDigitsByThreeOverTheWholeRange) {
  struct Case {
    std::uint64_t bytes;
    const char16_t* expected;
  };
  // Cases sit on both sides of each comma boundary and on both sides of the 32-bit limit
  // (4294967295 and 4294967296).
  const Case cases[] = {
      {0, u"0"},
      {7, u"7"},
      {999, u"999"},
      {1000, u"1,000"},
      {100000, u"100,000"},
      {1234567, u"1,234,567"},
      {4294967295, u"4,294,967,295"},
      {4294967296, u"4,294,967,296"},
      {kMax, u"18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteCount(c.bytes), c.expected) << c.bytes;
}

TEST(ReadMemInfoTest, TakesPhysicalAndSwapLinesInBytes) {
  struct Case {
    const char* name;
    std::string meminfo;
    std::uint64_t total_physical, available_physical, total_virtual, available_virtual;
  };
  // Physical counts are MemTotal and MemAvailable times 1024; virtual counts add SwapTotal and
  // SwapFree to them, so in "full" total virtual is (16318444 + 2097148) * 1024. A value without
  // "kB" is taken as bytes, and a number too large for 64 bits becomes kMax, which stays kMax once
  // swap is added.
  const Case cases[] = {
      {"full",
       "MemTotal:       16318444 kB\nMemFree:          512000 kB\nMemAvailable:    8159222 kB\n"
       "Buffers:          100000 kB\nSwapCached:            0 kB\nSwapTotal:       2097148 kB\n"
       "SwapFree:        1048574 kB\nHugePages_Total:       0\nHugepagesize:       2048 kB\n",
       16318444ull * 1024, 8159222ull * 1024, (16318444ull + 2097148) * 1024,
       (8159222ull + 1048574) * 1024},
      // MemFree is not the available memory; no swap lines count as no swap.
      {"no swap", "MemTotal: 4 kB\nMemFree: 3 kB\nMemAvailable: 1 kB", 4096, 1024, 4096, 1024},
      {"beyond 32 bits", "MemTotal: 67108864 kB\nMemAvailable: 0 kB\nSwapTotal: 67108864 kB\n",
       68719476736ull, 0, 137438953472ull, 0},
      {"empty", "", 0, 0, 0, 0},
      {"no unit", "MemTotal: 100\nMemAvailable: 25\n", 100, 25, 100, 25},
      {"nonsense saturates", "MemTotal: 99999999999999999999999 kB\nSwapTotal: 1 kB\n", kMax, 0,
       kMax, 0},
  };
  for (const auto& c : cases) {
    SystemFacts facts;
    facts.total_physical = facts.available_physical = 77;  // earlier counts do not survive
    facts.total_virtual = facts.available_virtual = 77;
    ReadMemInfo(c.meminfo, facts);
    EXPECT_EQ(facts.total_physical, c.total_physical) << c.name;
    EXPECT_EQ(facts.available_physical, c.available_physical) << c.name;
    EXPECT_EQ(facts.total_virtual, c.total_virtual) << c.name;
    EXPECT_EQ(facts.available_virtual, c.available_virtual) << c.name;
  }
}

TEST(ReadSystemFactsTest, ReadsNamesAndTheGivenMemInfoFile) {
  TempDir dir;
  // The file has SwapFree but no SwapTotal, so total virtual is just the 8 kB of physical memory
  // while available virtual is (2 + 1) kB = 3072 bytes.
  const auto meminfo = dir.Write("meminfo", "MemTotal: 8 kB\nMemAvailable: 2 kB\nSwapFree: 1 kB\n");
  const SystemFacts facts = ReadSystemFacts(meminfo.c_str());
  EXPECT_EQ(facts.total_physical, 8192u);
  EXPECT_EQ(facts.available_physical, 2048u);
  EXPECT_EQ(facts.total_virtual, 8192u);
  EXPECT_EQ(facts.available_virtual, 3072u);

  // Zero-filled with one byte held back, so the name stays terminated even if gethostname fills
  // the buffer.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(facts.computer_name, FromUtf8(host));
  // The user check runs only when the password database has an entry for the effective user.
  if (const passwd* entry = getpwuid(geteuid())) {
    EXPECT_EQ(facts.user_name, FromUtf8(entry->pw_name));
  }

  // A missing meminfo file yields zero counts instead of failing.
  const SystemFacts missing = ReadSystemFacts((dir.path() / "none").c_str());
  EXPECT_EQ(missing.total_physical, 0u);
  EXPECT_EQ(missing.total_virtual, 0u);
}

TEST(VersionTextTest, ListsVersionMakerNamesAndMemory) {
  EXPECT_EQ(VersionText(SampleFacts(), 2024),
            u"Threadminder Version 0.26 (Rev:0)\r\n"
            u"Copyright (C) 2001-2024 Threadminder developers\r\n\r\n"
            u"コンピュータ名 : desk\r\n"
            u"ユーザー名 : 山田\r\n\r\n"
            u"全物理メモリ : 17,179,869,184Byte\r\n"
            u"空き物理メモリ : 4,294,967,296Byte\r\n"
            u"メモリ使用率 : 75%\r\n"
            u"全仮想メモリ : 2,000Byte\r\n"
            u"空き仮想メモリ : 1,999Byte\r\n"
            u"仮想ﾒﾓﾘ使用率 : 0%");
  EXPECT_EQ(std::u16string(kVersionTitle), u"Threadminder　バージョン情報");
}

TEST(VersionTextTest, UnreadableNamesLeaveTheirLinesOut) {
  struct Case {
    bool computer, user;
    const char16_t* between;  // from the maker line's end to the first memory line
  };
  // A blank line always follows the maker line; the second blank line, before the memory block,
  // appears only while at least one name line is written.
  const Case cases[] = {
      {true, true, u"\r\n\r\nコンピュータ名 : desk\r\nユーザー名 : 山田\r\n\r\n全"},
      {false, true, u"\r\n\r\nユーザー名 : 山田\r\n\r\n全"},
      {true, false, u"\r\n\r\nコンピュータ名 : desk\r\n全"},
      {false, false, u"\r\n\r\n全"},
  };
  for (const auto& c : cases) {
    SystemFacts facts = SampleFacts();
    if (!c.computer) facts.computer_name.reset();
    if (!c.user) facts.user_name.reset();
    const std::u16string text = VersionText(facts, 2024);
    const std::u16string maker = u"Threadminder developers";
    // The checked span runs from just after the maker name through the first character of the
    // first memory line, hence the + 1.
    const std::size_t from = text.find(maker) + maker.size();
    EXPECT_EQ(text.substr(from, text.find(u"全物理") + 1 - from), c.between)
        << c.computer << c.user;
  }
}

TEST(VersionTextTest, UsageIsTheExactWholePercentInUse) {
  struct Case {
    std::uint64_t total, available;
    const char16_t* percent;
  };
  // Usage is total minus available, times 100, divided by total, rounded down: {3, 1} uses 2 of 3
  // and gives 66. Available above the total counts as nothing used, a zero total gives 0, and the
  // kMax rows expect the exact floored value even where used * 100 exceeds 64 bits, so {kMax, 1}
  // must still give 99.
  const Case cases[] = {
      {4096, 1024, u"75"},
      {5, 4, u"20"},  // floating point would give 19
      {20, 11, u"45"},
      {3, 1, u"66"},
      {3, 2, u"33"},
      {100, 0, u"100"},
      {100, 100, u"0"},
      {100, 150, u"0"},  // more available than the total
      {0, 0, u"0"},
      {0, 5, u"0"},
      {kMax, 0, u"100"},
      {kMax, 1, u"99"},
      {kMax, kMax / 4, u"75"},
      {kMax, kMax - 1, u"0"},
  };
  // Each case runs twice, on the physical pair and on the virtual pair; the other pair has total
  // 10 and nothing available, so its line must read 100%.
  for (const auto& c : cases) {
    SystemFacts physical;
    physical.total_physical = c.total;
    physical.available_physical = c.available;
    physical.total_virtual = 10;
    const std::u16string physical_text = VersionText(physical, 2024);
    EXPECT_EQ(LineValue(physical_text, u"\r\nメモリ使用率 : "), c.percent + std::u16string(u"%"))
        << c.total << " " << c.available;
    EXPECT_EQ(LineValue(physical_text, u"仮想ﾒﾓﾘ使用率 : "), u"100%");

    SystemFacts swap;
    swap.total_virtual = c.total;
    swap.available_virtual = c.available;
    swap.total_physical = 10;
    const std::u16string swap_text = VersionText(swap, 2024);
    EXPECT_EQ(LineValue(swap_text, u"仮想ﾒﾓﾘ使用率 : "), c.percent + std::u16string(u"%"))
        << c.total << " " << c.available;
    EXPECT_EQ(LineValue(swap_text, u"\r\nメモリ使用率 : "), u"100%");
  }
}

}  // namespace
}  // namespace threadminder
