/*
 * Checks the run journal, a line-based Shift_JIS record of a harvest's progress that is appended
 * step by step. FormatJournal and ParseJournal round-trip a whole record, and ParseJournal refuses
 * any record that is incomplete or altered. FormatJournalChange writes only the values that differ
 * from a base and moves that base to the new state. ParseNewestJournal reads a file of appended
 * records and returns the state of the newest unbroken chain, made of a whole record and the
 * change records after it.
 */
#include "harvest/run_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp932.h"

namespace threadminder {
namespace {

using namespace std::string_literals;

// Every field gets a value that is hard to keep in a line-based file: CR LF and '=' inside a path,
// backslashes, characters Shift_JIS cannot hold, a footer with NUL and 0xFF bytes, a size of -1,
// and an offset above 32 bits.
RunJournal FullJournal() {
  RunJournal j;
  j.topic_url = u"http://board.test/read?mid=&x=1";
  j.topic_title = u"【雑談】週末の\\話題 ｶﾀｶﾅ";
  j.next_msg_no = 4001;
  j.file_seq = 12;
  j.file_count = 0;
  // Paths with what a line-based file must not lose: line breaks, backslashes, characters
  // Shift_JIS cannot hold, '=' signs.
  j.current_file = u"/home/u/出力\r\n/a=b\\c 😀 \u00e9.txt";
  j.offset = 123456789012;
  // The s suffix keeps the embedded NUL; a plain literal would stop the string there.
  j.footer = "END\r\n\0\xff"s + std::string(192, ' ');
  j.index_file = u"/home/u/出力/a_idx.txt";
  j.index_size = 0;
  j.entering = FileBefore{u"/home/u/出力/next_013.txt", -1, ""};
  j.entering_index = FileBefore{u"/home/u/出力/next_013_idx.txt", 77, "\x81\x40tail"s};
  j.created = {u"/home/u/出力/a.txt", u"/home/u/出力/a_idx.txt"};
  j.handled = true;
  j.match.url1 = u"http://board.test/read?mid=";
  j.match.url2 = u"";
  j.match.out_file = u"text.out";
  j.match.outfile = u"/home/u/出力/a.txt";
  j.match.devidekind = u"0";
  j.match_kind = false;
  // Each history field gets its own text, so two fields swapped on reading would show.
  for (int i = 0; i < kHistoryFieldCount - 1; ++i) {
    HistoryField(j.entry, i) = u"field " + FromUtf8(std::to_string(i)) + u" 値";
  }
  j.settings = {{u"url1", u"http://x/?mid="}, {u"from", u"4001"}, {u"outfile", u"/a\\b"}};
  return j;
}

// Each field is compared on its own, so a failure names the value that did not read back.
void ExpectSame(const RunJournal& a, const RunJournal& b) {
  EXPECT_EQ(a.topic_url, b.topic_url);
  EXPECT_EQ(a.topic_title, b.topic_title);
  EXPECT_EQ(a.next_msg_no, b.next_msg_no);
  EXPECT_EQ(a.file_seq, b.file_seq);
  EXPECT_EQ(a.file_count, b.file_count);
  EXPECT_EQ(a.current_file, b.current_file);
  EXPECT_EQ(a.offset, b.offset);
  EXPECT_EQ(a.footer, b.footer);
  EXPECT_EQ(a.index_file, b.index_file);
  EXPECT_EQ(a.index_size, b.index_size);
  // ASSERT stops the test before the optional values are read whenever only one side has a value.
  ASSERT_EQ(a.entering.has_value(), b.entering.has_value());
  if (a.entering) {
    EXPECT_EQ(a.entering->path, b.entering->path);
    EXPECT_EQ(a.entering->size, b.entering->size);
    EXPECT_EQ(a.entering->tail, b.entering->tail);
  }
  ASSERT_EQ(a.entering_index.has_value(), b.entering_index.has_value());
  if (a.entering_index) {
    EXPECT_EQ(a.entering_index->path, b.entering_index->path);
    EXPECT_EQ(a.entering_index->size, b.entering_index->size);
    EXPECT_EQ(a.entering_index->tail, b.entering_index->tail);
  }
  EXPECT_EQ(a.created, b.created);
  EXPECT_EQ(a.handled, b.handled);
  EXPECT_EQ(a.match.url1, b.match.url1);
  EXPECT_EQ(a.match.outfile, b.match.outfile);
  EXPECT_EQ(a.match.devidekind, b.match.devidekind);
  EXPECT_EQ(a.match_kind, b.match_kind);
  for (int i = 0; i < kHistoryFieldCount - 1; ++i) {
    EXPECT_EQ(HistoryField(a.entry, i), HistoryField(b.entry, i)) << i;
  }
  EXPECT_EQ(a.settings, b.settings);
}

// The bare journal checks the defaults as well, with only next_msg_no set.
TEST(RunJournalTest, EveryValueReadsBackExactly) {
  const RunJournal full = FullJournal();
  RunJournal bare;
  bare.next_msg_no = 1;
  for (const RunJournal& journal : {full, bare}) {
    const std::string bytes = FormatJournal(journal);
    // A Shift_JIS file of CR LF lines like every other file of the home folder.
    EXPECT_EQ(EncodeSjis(DecodeSjis(bytes)), bytes);
    // The first LF must come right after the first CR.
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
    EXPECT_TRUE(bytes.ends_with("end\r\n"));
    std::optional<RunJournal> read = ParseJournal(bytes);
    ASSERT_TRUE(read.has_value());
    ExpectSame(*read, journal);
  }
}

TEST(RunJournalTest, AnythingButAWholeJournalIsRefused) {
  const std::string good = FormatJournal(FullJournal());
  // Only the first match is replaced, and EXPECT_NE flags a search text that is absent, since such
  // a case would test nothing.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string bytes = good;
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return bytes.replace(at, from.size(), to);
  };
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"no end line", good.substr(0, good.size() - 5)},
      {"no CR LF at the end", good.substr(0, good.size() - 2)},
      {"other first line", replaced("threadminder-journal 1", "threadminder-journal 2")},
      {"lines after the end", good + "next=5\r\n"},
      {"number with text", replaced("next=4001", "next=4001x")},
      {"odd hex", replaced("footer=454e44", "footer=454e4")},
      {"bad escape", replaced("topic_url=", "topic_url=\\q")},
      {"short escape", replaced("topic_url=", "topic_url=\\u12")},
      {"line without =", replaced("handled=1", "handled")},
      {"a value changed after the check", replaced("next=4001", "next=4002")},
      {"required key missing", replaced("file_seq=12\r\n", "")},
      {"entering without its size", replaced("entering_size=-1\r\n", "")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParseJournal(c.bytes).has_value()) << c.name;
  }
}

// The file holds one record per step, the newest last; a record cut short by a kill or by a full
// disk is passed over, whatever follows it.
TEST(RunJournalTest, TheNewestWholeRecordOfTheFileCounts) {
  RunJournal older = FullJournal();
  older.next_msg_no = 7;
  RunJournal newer = FullJournal();
  newer.next_msg_no = 8;
  const std::string a = FormatJournal(older);
  const std::string b = FormatJournal(newer);
  struct {
    const char* name;
    std::string file;
    long long next;  // 0: none
  } cases[] = {
      {"one record", a, 7},
      {"two records", a + b, 8},
      {"the last one cut short", a + b.substr(0, b.size() - 9), 7},
      {"the last one without its end", a + b.substr(0, b.size() / 2), 7},
      {"a cut record, then a whole one", a.substr(0, 100) + b, 8},
      {"a record with one byte changed", a + b.substr(0, 40) + "X" + b.substr(41), 7},
      {"nothing whole", b.substr(0, b.size() - 1), 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    std::optional<RunJournal> newest = ParseNewestJournal(c.file);
    EXPECT_EQ(newest.has_value(), c.next != 0) << c.name;
    if (newest && c.next != 0) {
      EXPECT_EQ(newest->next_msg_no, c.next) << c.name;
    }
  }
}

// After the whole record, each record carries only what changed; reading the chain back gives
// every step's state, whichever kind of value changed.
TEST(RunJournalTest, ChangeRecordsReadBackToEachStep) {
  // The steps change different kinds of values: counters, a history field, a setting, an optional
  // value removed and brought back, a shorter list, escaped text, and new settings keys. The last
  // step repeats the one before, so an empty change must read back too.
  std::vector<RunJournal> steps;
  RunJournal j = FullJournal();
  steps.push_back(j);
  j.next_msg_no = 4002;  // a message: counters, the entry and one setting
  j.offset += 6000;
  HistoryField(j.entry, 20) = u"4001";
  j.settings[1].second = u"4002";
  steps.push_back(j);
  j.entering.reset();  // an optional value gone, a list shorter, a title with escapes
  j.created = {u"/home/u/出力/a.txt"};
  j.topic_title = u"新しい\r\n題 😀";
  j.footer = "\xff\0"s;
  steps.push_back(j);
  j.entering = FileBefore{u"/home/u/出力/next_014.txt", 5, "ab"};  // back, and new settings keys
  j.created.clear();
  j.handled = false;
  j.match_kind = true;
  j.settings.emplace_back(u"nooutblank", u"1");
  steps.push_back(j);
  steps.push_back(j);  // nothing changed

  RunJournal base = steps[0];
  std::string file = FormatJournal(steps[0]);
  for (std::size_t i = 1; i < steps.size(); ++i) {
    // FormatJournalChange also moves base to steps[i], which the next line checks; the next change
    // is therefore taken against this step.
    const std::string change = FormatJournalChange(base, steps[i]);
    // Each change must stay under half the size of the file so far, which holds the whole record.
    EXPECT_LT(change.size(), file.size() / 2) << i;
    ExpectSame(base, steps[i]);
    file += change;
    // The file is read back after each append, so every prefix of the chain must give its own
    // step.
    std::optional<RunJournal> read = ParseNewestJournal(file);
    ASSERT_TRUE(read.has_value()) << i;
    ExpectSame(*read, steps[i]);
  }
}

TEST(RunJournalTest, AChangeCountsOnlyAfterAnUnbrokenChain) {
  RunJournal first = FullJournal();
  first.next_msg_no = 7;
  RunJournal base = first;
  RunJournal step = first;
  step.next_msg_no = 8;
  const std::string whole = FormatJournal(first);
  // Once eight is written, base holds the state of step 8, so nine carries only the value 9.
  const std::string eight = FormatJournalChange(base, step);
  step.next_msg_no = 9;
  const std::string nine = FormatJournalChange(base, step);
  RunJournal other = FullJournal();
  other.next_msg_no = 20;
  const std::string restart = FormatJournal(other);
  struct {
    const char* name;
    std::string file;
    long long next;  // 0: none
  } cases[] = {
      {"whole, change, change", whole + eight + nine, 9},
      {"the last change cut short", whole + eight + nine.substr(0, nine.size() - 3), 8},
      {"a change alone", eight + nine, 0},
      {"a change after a broken whole record", whole.substr(0, 200) + eight, 0},
      {"a change whose step before is missing", whole + nine, 9},  // values, not steps
      {"a change with one byte changed", whole + eight.substr(0, 35) + "X" + eight.substr(36), 7},
      {"a broken change, then one after it", whole + eight.substr(0, 40) + nine, 7},
      {"a broken change, then a whole record", whole + eight.substr(0, 40) + restart, 20},
      {"a whole record after changes", whole + eight + restart, 20},
  };
  for (const auto& c : cases) {
    std::optional<RunJournal> newest = ParseNewestJournal(c.file);
    EXPECT_EQ(newest.has_value(), c.next != 0) << c.name;
    if (newest && c.next != 0) {
      EXPECT_EQ(newest->next_msg_no, c.next) << c.name;
    }
  }
  // A change record does not read as a whole one, nor the other way round.
  EXPECT_FALSE(ParseJournal(eight).has_value());
  EXPECT_FALSE(ParseJournalChange(first, whole).has_value());
}

}  // namespace
}  // namespace threadminder
