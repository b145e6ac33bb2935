/*
 * Round-trip tests for the history file. Each test writes record.dat bytes into a temporary
 * directory, loads them through HistoryStore::LoadHistory with recording dialogs and a fixed
 * clock, and checks the entries read, the dialogs shown and what SaveHistory writes back. The
 * helpers build files line by line from entries whose every field carries its own tag, so a field
 * read from the wrong line shows at once. Unreadable files must be renamed aside under a
 * time-stamped name taken from the clock, and an empty store must delete the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;
using testing::FakeClock;
using testing::RecordingDialogs;
using testing::TempDir;

// Every field named after its entry and index, so a shifted line shows.
HistoryEntry Numbered(const std::u16string& tag) {
  HistoryEntry entry;
  // Field i of entry "a" becomes "a-3" for i = 3, so each value names both its entry and its
  // place.
  for (int i = 0; i < kHistoryFieldCount; ++i)
    HistoryField(entry, i) = tag + u"-" + FromUtf8(std::to_string(i));
  return entry;
}

// The lines of one entry as a file of the format stores them.
std::vector<std::u16string> EntryLines(const HistoryEntry& entry, const std::vector<int>& layout) {
  std::vector<std::u16string> lines;
  // Each number in layout is a field index, in the order the file holds the lines; the older
  // formats pass a layout that leaves some fields out.
  for (int field : layout) lines.push_back(HistoryField(entry, field));
  return lines;
}

std::string FileBytes(const std::vector<std::u16string>& lines) {
  std::u16string text;
  // Every line, the last one included, ends in CR LF before the whole text is encoded as
  // Shift_JIS.
  for (const auto& line : lines) text += line + u"\r\n";
  return EncodeSjis(text);
}

std::vector<int> AllFields() {
  std::vector<int> all;
  for (int i = 0; i < kHistoryFieldCount; ++i) all.push_back(i);
  return all;
}

class HistoryFileTest : public ::testing::Test {
 protected:
  std::u16string Path() const { return dir.dir() + u"record.dat"; }
  void WriteLines(const std::vector<std::u16string>& lines) {
    dir.Write("record.dat", FileBytes(lines));
  }
  std::vector<std::u16string> Format3(std::vector<HistoryEntry> entries) {
    // A format-3 file starts with the header line "3" and then holds every field of each entry,
    // one per line, in index order.
    std::vector<std::u16string> lines = {u"3"};
    for (const auto& e : entries) {
      auto more = EntryLines(e, AllFields());
      lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
  }
  void Load() { store.LoadHistory(Path(), dialogs, clock); }

  TempDir dir;
  HistoryStore store;
  RecordingDialogs dialogs;
  // Fixed at 2001-02-03 12:34:56, which is where the ".bad-20010203-123456" names in the tests
  // below come from.
  FakeClock clock{DateTime{2001, 2, 3, 12, 34, 56}};
};

TEST_F(HistoryFileTest, Format3LoadsAndSavesBackByteForByte) {
  HistoryEntry a = Numbered(u"a"), b = Numbered(u"b");
  b.topic_title = u"話題の題名";
  const std::string bytes = FileBytes(Format3({a, b}));
  dir.Write("record.dat", bytes);
  Load();
  ASSERT_EQ(store.size(), 2u);
  for (int i = 0; i < kHistoryFieldCount; ++i) {
    EXPECT_EQ(HistoryField(store.Entry(0), i), HistoryField(a, i)) << i;
    EXPECT_EQ(HistoryField(store.Entry(1), i), HistoryField(b, i)) << i;
  }
  // Removing the file first means the bytes compared next are written by SaveHistory alone.
  fs::remove(dir.path() / "record.dat");
  store.SaveHistory(Path());
  EXPECT_EQ(dir.Read("record.dat"), bytes);
  EXPECT_NE(bytes.find("\x98\x62\x91\xe8"), std::string::npos);  // 話題 in Shift_JIS
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(HistoryFileTest, OlderFormatsFillTheMissingFields) {
  struct Case {
    const char16_t* format;
    std::vector<int> layout;
    std::vector<std::pair<int, std::u16string>> filled;
  };
  // Format 1 lacks fields 9, 10, 12, 16, 17 and 24, which load as empty; format 2 adds field 24
  // and loads 9, 10, 12 and 16 as "0" and 17 as "1000".
  const Case cases[] = {
      {u"1",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 18, 19, 20, 21, 22, 23},
       {{9, u""}, {10, u""}, {12, u""}, {16, u""}, {17, u""}, {24, u""}}},
      {u"2",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24},
       {{9, u"0"}, {10, u"0"}, {12, u"0"}, {16, u"0"}, {17, u"1000"}}},
  };
  for (const auto& c : cases) {
    // A new store for each case, so the entries loaded for the previous format are not taken as
    // duplicates of these.
    HistoryStore fresh;
    const HistoryEntry a = Numbered(u"a"), b = Numbered(u"b");
    std::vector<std::u16string> lines = {c.format};
    for (const auto& e : {a, b}) {
      auto more = EntryLines(e, c.layout);
      lines.insert(lines.end(), more.begin(), more.end());
    }
    WriteLines(lines);
    fresh.LoadHistory(Path(), dialogs, clock);
    ASSERT_EQ(fresh.size(), 2u) << ToUtf8(c.format);
    HistoryEntry expected = b;
    for (const auto& [field, value] : c.filled) HistoryField(expected, field) = value;
    for (int i = 0; i < kHistoryFieldCount; ++i)
      EXPECT_EQ(HistoryField(fresh.Entry(1), i), HistoryField(expected, i))
          << ToUtf8(c.format) << " field " << i;

    fresh.SaveHistory(Path());
    // Saving rewrites the file in format 3, so the defaults filled in on loading are written out
    // as ordinary lines.
    std::vector<std::u16string> saved = Format3({fresh.Entry(0), expected});
    EXPECT_EQ(dir.Read("record.dat"), FileBytes(saved)) << ToUtf8(c.format);
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(HistoryFileTest, LaterDuplicatesAreDroppedSplitKindAlwaysCompared) {
  HistoryEntry first = Numbered(u"t");
  first.devidekind = u"0";
  HistoryEntry same_topic = first;
  same_topic.comment = u"later";
  same_topic.topic_title = u"later";
  HistoryEntry other_kind = first;
  other_kind.devidekind = u"1";
  // same_topic shares first's key and is dropped although its comment and title differ; other_kind
  // differs only in devidekind and is kept, so loading compares the split kind.
  WriteLines(Format3({first, same_topic, other_kind}));
  Load();
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store.Entry(0).comment, first.comment);
  EXPECT_EQ(store.Entry(1).devidekind, u"1");

  store.SaveHistory(Path());
  EXPECT_EQ(dir.Read("record.dat"), FileBytes(Format3({first, other_kind})));
}

TEST_F(HistoryFileTest, EmptyLinesWhereAnEntryStartsAreSkipped) {
  const HistoryEntry a = Numbered(u"a"), b = Numbered(u"b");
  // Two empty lines after the header and one after each entry; none of them may be taken as a
  // field.
  std::vector<std::u16string> lines = {u"3", u"", u""};
  for (const auto& e : {a, b}) {
    auto more = EntryLines(e, AllFields());
    lines.insert(lines.end(), more.begin(), more.end());
    lines.push_back(u"");
  }
  WriteLines(lines);
  Load();
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store.Entry(0).url1, a.url1);
  EXPECT_EQ(store.Entry(1).comment, b.comment);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(HistoryFileTest, LoneLineFeedsAndAMissingLastLineEndAreRead) {
  const HistoryEntry a = Numbered(u"a");
  std::u16string text = u"3";
  // Lines joined by bare LF, with nothing after the last field, unlike what FileBytes writes.
  for (const auto& line : EntryLines(a, AllFields())) text += u"\n" + line;
  dir.Write("record.dat", EncodeSjis(text));
  Load();
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store.Entry(0).comment, a.comment);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(HistoryFileTest, TruncatedFileKeepsEarlierEntriesAndIsMovedAside) {
  const HistoryEntry a = Numbered(u"a"), b = Numbered(u"b");
  std::vector<std::u16string> lines = Format3({a, b});
  // One header line, the 25 lines of entry a, then only the first 10 lines of entry b.
  lines.resize(1 + 25 + 10);  // ends after the 10th line of the second entry
  const std::string bytes = FileBytes(lines);
  dir.Write("record.dat", bytes);

  Load();

  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store.Entry(0).comment, a.comment);
  // The bad file's new name is the path plus ".bad-" and the clock's time as yyyymmdd-hhnnss.
  const std::u16string moved = Path() + u".bad-20010203-123456";
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, u"Threadminder");
  EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            u"履歴データの取得に失敗しました\r\n"
            u"残念ながら履歴データはアプリケーション終了時に失われます\r\n"
            u"読み込めなかった履歴ファイルを次の名前で保存しました\r\n" +
                moved);
  EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));
  EXPECT_EQ(dir.Read("record.dat.bad-20010203-123456"), bytes);

  // The next save writes what was read and leaves the moved file alone.
  store.SaveHistory(Path());
  EXPECT_EQ(dir.Read("record.dat"), FileBytes(Format3({a})));
  EXPECT_EQ(dir.Read("record.dat.bad-20010203-123456"), bytes);

  // A second failure within the same second gets a name of its own.
  dir.Write("record.dat", "3\r\nonly-url1\r\n");
  HistoryStore again;
  RecordingDialogs more;
  again.LoadHistory(Path(), more, clock);
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(dir.Read("record.dat.bad-20010203-123456"), bytes);
  EXPECT_EQ(dir.Read("record.dat.bad-20010203-123456-2"), "3\r\nonly-url1\r\n");
  ASSERT_EQ(more.Boxes().size(), 1u);
  EXPECT_TRUE(more.Boxes()[0].text.ends_with(moved + u"-2"));
}

TEST_F(HistoryFileTest, UnknownFormatLoadsNothingAndIsMovedAside) {
  // Each of these first lines is rejected as a format, the empty one too, although a file of zero
  // bytes (tested below) is not moved aside.
  for (std::string first_line : {"7", "abc", "3.5", "", "0"}) {
    HistoryStore fresh;
    RecordingDialogs seen;
    const std::string bytes =
        first_line + "\r\n" + FileBytes(EntryLines(Numbered(u"a"), AllFields()));
    dir.Write("record.dat", bytes);
    // One second later for each case, so every rejected file gets a name of its own.
    clock.Advance(std::chrono::seconds(1));
    fresh.LoadHistory(Path(), seen, clock);

    EXPECT_TRUE(fresh.empty()) << first_line;
    EXPECT_FALSE(fs::exists(dir.path() / "record.dat")) << first_line;
    const std::u16string moved =
        Path() + u".bad-" + FormatDateTime(clock.Now(), u"yyyymmdd-hhnnss");
    // Cutting the directory prefix off the full moved path leaves the file name that TempDir::Read
    // expects.
    EXPECT_EQ(dir.Read(ToUtf8(moved.substr(dir.dir().size()))), bytes) << first_line;
    ASSERT_EQ(seen.Boxes().size(), 1u) << first_line;
    EXPECT_EQ(seen.Boxes()[0].title, u"Threadminder");
    // Nothing was loaded from an unknown format, so the box is informational and holds only the
    // line naming the moved file.
    EXPECT_EQ(seen.Boxes()[0].icon, DialogIcon::Information);
    EXPECT_EQ(seen.Boxes()[0].text,
              u"読み込めなかった履歴ファイルを次の名前で保存しました\r\n" + moved);
  }
}

TEST_F(HistoryFileTest, MissingOrEmptyFileLoadsNothingSilently) {
  Load();
  EXPECT_TRUE(store.empty());
  // A zero-byte file and then a header-only file: neither counts as unreadable, so no box appears
  // and the file stays in place.
  dir.Write("record.dat", "");
  Load();
  WriteLines({u"3"});
  Load();
  EXPECT_TRUE(store.empty());
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(fs::exists(dir.path() / "record.dat"));
}

TEST_F(HistoryFileTest, LineBreaksInsideFieldsAreStoredAsSpaces) {
  HistoryEntry a = Numbered(u"a");
  // CR and LF each become one space, so CR LF turns into two spaces.
  a.topic_title = u"上\r\n下";
  a.comment = u"x\ny\rz";
  store.Append(a);
  store.SaveHistory(Path());

  HistoryStore back;
  back.LoadHistory(Path(), dialogs, clock);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back.Entry(0).topic_title, u"上  下");
  EXPECT_EQ(back.Entry(0).comment, u"x y z");
  // Comparing an unchanged field as well checks that the replaced breaks left the rest of the
  // entry reading back as saved.
  EXPECT_EQ(back.Entry(0).last_date, a.last_date);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(HistoryFileTest, EmptyStoreDeletesTheFile) {
  store.SaveHistory(Path());  // nothing there: nothing happens
  EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));
  WriteLines(Format3({Numbered(u"a")}));
  Load();
  // Clearing a loaded store and saving deletes the file instead of writing an empty one.
  store.Clear();
  store.SaveHistory(Path());
  EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));
}

}  // namespace
}  // namespace threadminder
