// SortHistory and SortedOrder against the plain swapping selection sort, on inputs full of
// equal dates, where the order it leaves equal entries in is the point.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "history/exchange_order.h"
#include "history/history_store.h"
#include "support/fake_seams.h"
#include "support/history_entries.h"
#include "text/cp932.h"
#include "text/date_time.h"

namespace threadminder {
namespace {

using testing::FakeClock;

const DateTime kNow{2001, 2, 3, 12, 34, 56};

// The sort as first written: for i, for j from i, swap when i is strictly older than j.
std::vector<HistoryEntry> PlainSort(std::vector<HistoryEntry> entries) {
  const DateTime undated{1991, 2, 3, 12, 34, 56};
  std::vector<DateTime> keys;
  for (const auto& e : entries) keys.push_back(ParseDateTime(e.last_date).value_or(undated));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i; j < entries.size(); ++j) {
      if (keys[i] < keys[j]) {
        std::swap(entries[i], entries[j]);
        std::swap(keys[i], keys[j]);
      }
    }
  }
  return entries;
}

// `count` entries tagged with their place, with dates drawn from `distinct` values; some are
// undated, which sorts like the date ten years back.
std::vector<HistoryEntry> RandomEntries(std::mt19937& random, std::size_t count, int distinct) {
  std::vector<std::u16string> dates;
  for (int d = 0; d < distinct; ++d) {
    // Every part of the date and time varies, so that each part's place in the order counts.
    char date[32];
    std::snprintf(date, sizeof date, "%d/%02d/%02d %02d:%02d:%02d", 2000 + d % 3, 1 + d % 9,
                  10 + d / 9 % 10, d * 7 % 24, d * 13 % 60, d * 31 % 60);
    dates.push_back(FromUtf8(date));
  }
  dates.push_back(u"not a date");
  dates.push_back(u"1991/02/03 12:34:56");  // the same key as an undated entry
  std::vector<HistoryEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    entries[i].comment = FromUtf8(std::to_string(i));
    entries[i].last_date = dates[random() % dates.size()];
  }
  return entries;
}

std::vector<std::u16string> Tags(const std::vector<HistoryEntry>& entries) {
  std::vector<std::u16string> tags;
  for (const auto& e : entries) tags.push_back(e.comment + u"@" + e.last_date);
  return tags;
}

TEST(SortHistoryDifferential, EqualDatesEndWhereThePlainSortPutsThem) {
  std::mt19937 random(42);
  const struct {
    std::size_t max_count;
    int max_distinct;
    int rounds;
  } shapes[] = {{12, 2, 3000}, {40, 4, 2000}, {200, 12, 300}, {3000, 30, 4}};
  for (const auto& shape : shapes) {
    for (int round = 0; round < shape.rounds; ++round) {
      const std::size_t count = random() % (shape.max_count + 1);
      const int distinct = 1 + static_cast<int>(random() % shape.max_distinct);
      const std::vector<HistoryEntry> input = RandomEntries(random, count, distinct);
      const std::vector<std::u16string> expected = Tags(PlainSort(input));

      HistoryStore store = testing::StoreOf(input);
      const std::vector<std::size_t> order = store.SortedOrder(FakeClock(kNow));
      std::vector<HistoryEntry> by_order;
      for (std::size_t index : order) by_order.push_back(input[index]);
      ASSERT_EQ(Tags(by_order), expected) << count << " entries, " << distinct << " dates";

      store.SortHistory(FakeClock(kNow));
      ASSERT_EQ(Tags(testing::EntriesOf(store)), expected)
          << count << " entries, " << distinct << " dates";
    }
  }
}

// Keys whose parts lie outside a calendar's ranges still sort as the plain sort sorts them.
TEST(SortHistoryDifferential, KeysOutsideCalendarRangesKeepThePlainOrder) {
  std::mt19937 random(7);
  const DateTime odd[] = {{2000, 70, 1, 0, 0, 0}, {2000, 1, 1, 300, 0, 0}, {2000, 1, 1, 0, 0, -5},
                          {-3, 1, 1, 0, 0, 0},    {2000, 1, 1, 0, 0, 0},   {2000, 1, 1, 0, 0, 0}};
  for (int round = 0; round < 500; ++round) {
    std::vector<DateTime> keys;
    for (std::size_t i = random() % 12; i > 0; --i) keys.push_back(odd[random() % 6]);
    std::vector<std::size_t> plain(keys.size());
    std::vector<DateTime> plain_keys = keys;
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = i;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      for (std::size_t j = i; j < plain.size(); ++j) {
        if (plain_keys[i] < plain_keys[j]) {
          std::swap(plain[i], plain[j]);
          std::swap(plain_keys[i], plain_keys[j]);
        }
      }
    }
    ASSERT_EQ(ExchangeSortOrder(keys), plain) << "round " << round;
  }
}

}  // namespace
}  // namespace threadminder
