/*
 * Tests for HistoryStore in memory: FindHistoryEntry's matching on the key fields, entries that
 * come back exactly and change one at a time, and SortHistory's newest-first order with undated
 * entries placed ten years before the clock's time. A last test checks the mapping from field
 * indexes to named fields. Stores are built with testing::StoreOf or Append, and sorting takes a
 * FakeClock so that the undated key is fixed.
 */
#include "history/history_store.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_seams.h"
#include "support/history_entries.h"

namespace threadminder {
namespace {

using testing::FakeClock;

HistoryEntry Topic(std::u16string url1, std::u16string devidekind = u"0") {
  // The fields FindHistoryEntry compares; every other field stays empty.
  HistoryEntry entry;
  entry.url1 = std::move(url1);
  entry.url2 = u"&u2";
  entry.out_file = u"html.out";
  entry.outfile = u"/out/x.html";
  entry.devidekind = std::move(devidekind);
  return entry;
}

TEST(FindHistoryEntryTest, MatchesTopicAndOutputExactly) {
  HistoryStore store;
  EXPECT_EQ(store.FindHistoryEntry(Topic(u"a"), true), -1);
  // Index 0 is a, indexes 1 and 3 are b with split kind 0, and index 2 is b with split kind 2.
  store = testing::StoreOf({Topic(u"a"), Topic(u"b"), Topic(u"b", u"2"), Topic(u"b")});
  // The later duplicate of b is marked, yet a probe for b still finds index 1.
  store.SetField(3, kHistoryComment, u"second of b");

  struct Case {
    const char* name;
    HistoryEntry probe;
    bool devide_checked;
    int expected;
  };
  std::vector<Case> cases = {
      {"first match wins", Topic(u"b"), true, 1},
      {"split kind compared when split", Topic(u"b", u"2"), true, 2},
      {"split kind ignored when not split", Topic(u"b", u"2"), false, 1},
      {"unknown split kind", Topic(u"a", u"1"), true, -1},
      {"case-sensitive", Topic(u"A"), false, -1},
  };
  HistoryEntry other_fields = Topic(u"a");
  other_fields.from = u"99";
  other_fields.topic_title = u"x";
  other_fields.bbs_file = u"other.bbs";
  cases.push_back({"other fields do not matter", other_fields, true, 0});
  const char* keys[] = {"url2", "out_file", "outfile"};
  // One key field at a time gets "!" appended, with the split kind not checked, and then no entry
  // may match.
  for (const char* key : keys) {
    HistoryEntry probe = Topic(u"a");
    (std::string(key) == "url2"       ? probe.url2
     : std::string(key) == "out_file" ? probe.out_file
                                      : probe.outfile) += u"!";
    cases.push_back({key, probe, false, -1});
  }
  HistoryEntry shifted = Topic(u"a&");  // the same text as "a" + "&u2", cut elsewhere
  shifted.url2 = u"u2";
  cases.push_back({"fields cut elsewhere", shifted, false, -1});
  for (const auto& c : cases)
    EXPECT_EQ(store.FindHistoryEntry(c.probe, c.devide_checked), c.expected) << c.name;
}

// The store keeps each entry packed: every field must come back exactly, whatever its length,
// and a change through the store must reach that entry only.
TEST(HistoryStoreTest, EntriesComeBackWholeAndChangeOneAtATime) {
  HistoryEntry full;
  for (int field = 0; field < kHistoryFieldCount; ++field) {
    HistoryField(full, field) = u"値" + std::u16string(static_cast<std::size_t>(field), u'x');
  }
  full.comment = std::u16string(70000, u'長') + u"\U0001F600";  // past 16-bit offsets
  HistoryEntry sparse;                                          // empty fields between filled ones
  sparse.url2 = u"&mid=";
  sparse.last_date = u"2026/12/13 10:00:00";
  const std::vector<HistoryEntry> entries = {HistoryEntry{}, full, sparse};

  HistoryStore store = testing::StoreOf(entries);
  // Copied before any change, and checked below still to hold the original three entries.
  const HistoryStore copy = store;
  store.SetField(1, kHistoryTopicTitle, u"新しい題");
  store.SetEntry(2, full);
  // After these edits the store holds full with a new title at index 0 and full again at index 1.
  store.Erase(0);

  for (int field = 0; field < kHistoryFieldCount; ++field) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(copy.Field(i, field), HistoryField(entries[i], field)) << i << " " << field;
    }
    const std::u16string want =
        field == kHistoryTopicTitle ? u"新しい題" : HistoryField(full, field);
    EXPECT_EQ(HistoryField(store.Entry(0), field), want) << field;
    EXPECT_EQ(store.Field(1, field), HistoryField(full, field)) << field;
  }
  EXPECT_EQ(store.size(), 2u);
  // Two entries are left, so index 2 is out of range and Entry throws.
  EXPECT_THROW(store.Entry(2), std::out_of_range);
}

std::vector<std::u16string> SortedComments(
    const std::vector<std::pair<const char16_t*, const char16_t*>>& input, const DateTime& now) {
  HistoryStore store;
  for (const auto& [comment, date] : input) {
    HistoryEntry entry;
    entry.comment = comment;
    entry.last_date = date;
    store.Append(entry);
  }
  // The fake clock fixes the time from which the ten-year key for undated entries is taken.
  store.SortHistory(FakeClock(now));
  std::vector<std::u16string> comments;
  for (const auto& entry : testing::EntriesOf(store)) comments.push_back(entry.comment);
  return comments;
}

TEST(SortHistoryTest, NewestFirstUndatedTenYearsBack) {
  struct Case {
    const char* name;
    DateTime now;
    std::vector<std::pair<const char16_t*, const char16_t*>> input;
    std::vector<std::u16string> expected;
  };
  const DateTime now{2001, 2, 3, 12, 34, 56};
  // Undated entries, whether unparseable, empty or an impossible date like February 30, sort as
  // exactly ten years before now: 1991/02/03 12:34:56 here, so 1992 comes before them and 1990
  // after. From 2004/02/29 the ten-year date falls back to 1994/02/28 12:00:00. For equal keys the
  // sort swaps [A, B, C] at i = 0, j = 2 into [C, B, A] and then leaves B before A.
  const Case cases[] = {
      {"newest first",
       now,
       {{u"old", u"1999/01/01 00:00:00"},
        {u"new", u"2001/01/01 10:00:00"},
        {u"mid", u"2000/06/30 23:59:59"}},
       {u"new", u"mid", u"old"}},
      {"undated between the last ten years and older",
       now,
       {{u"eleven", u"1990/01/01 00:00:00"},
        {u"bad", u"not a date"},
        {u"nine", u"1992/01/01 00:00:00"},
        {u"empty", u""},
        {u"feb30", u"2000/02/30 00:00:00"}},
       {u"nine", u"bad", u"empty", u"feb30", u"eleven"}},
      {"ten years to the second",
       now,
       {{u"before", u"1991/02/03 12:34:55"}, {u"bad", u"x"}, {u"after", u"1991/02/03 12:34:57"}},
       {u"after", u"bad", u"before"}},
      {"leap day goes back to the 28th",
       DateTime{2004, 2, 29, 12, 0, 0},
       {{u"early", u"1994/02/28 11:00:00"}, {u"bad", u"x"}, {u"late", u"1994/02/28 13:00:00"}},
       {u"late", u"bad", u"early"}},
      // The swapping selection sort is not stable: B ends before A.
      {"equal keys",
       now,
       {{u"A", u"2000/01/01 00:00:00"},
        {u"B", u"2000/01/01 00:00:00"},
        {u"C", u"2001/01/01 00:00:00"}},
       {u"C", u"B", u"A"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SortedComments(c.input, c.now), c.expected) << c.name;
  // An empty store sorts to an empty list.
  EXPECT_TRUE(SortedComments({}, now).empty());
}

TEST(HistoryFieldTest, IndexesFollowTheFileOrder) {
  // Index 12 is devidekind, 21 is last_date and 24 is comment, matching the line order of a
  // format-3 entry.
  HistoryEntry entry;
  HistoryField(entry, 0) = u"url1";
  HistoryField(entry, 12) = u"kind";
  HistoryField(entry, 21) = u"date";
  HistoryField(entry, 24) = u"comment";
  EXPECT_EQ(entry.url1, u"url1");
  EXPECT_EQ(entry.devidekind, u"kind");
  EXPECT_EQ(entry.last_date, u"date");
  EXPECT_EQ(entry.comment, u"comment");
}

}  // namespace
}  // namespace threadminder
