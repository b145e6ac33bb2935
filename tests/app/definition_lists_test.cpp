/*
 * Tests how board (.bbs) and output-type (.out) definition files are found, read and offered for
 * selection. HasExtension is checked case by case. ScanBoardFiles and ScanOutputFiles run on
 * temporary folders to check filtering, order and the defaults for missing keys. FillBoardList and
 * FillOutputList run with various tmind.ini contents to pin which entry gets selected, and with no
 * definition files at all to pin the placeholder entry.
 */
#include "app/definition_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Reduces entries to their file names so that whole lists can be compared in one EXPECT.
template <typename Entry>
std::vector<std::u16string> Files(const std::vector<Entry>& entries) {
  std::vector<std::u16string> files;
  for (const auto& e : entries) files.push_back(e.file);
  return files;
}

TEST(HasExtensionTest, ComparesTheEndIgnoringCase) {
  struct Case {
    const char16_t* name;
    const char16_t* ext;
    bool expected;
  };
  // The extension must follow a dot and end the name, in any ASCII case; a name that is only the
  // extension fails, and a full-width letter is not folded to ASCII.
  const Case cases[] = {
      {u"a.bbs", u"bbs", true}, {u"A.BBS", u"bbs", true},   {u"test.BBS", u"bbs", true},
      {u"x.Out", u"OUT", true}, {u".bbs", u"bbs", true},    {u"test.bbs.txt", u"bbs", false},
      {u"abbs", u"bbs", false}, {u"bbs", u"bbs", false},    {u"", u"bbs", false},
      {u"a.bb", u"bbs", false}, {u"a.ｂbs", u"bbs", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasExtension(c.name, c.ext), c.expected) << ToUtf8(c.name) << " " << ToUtf8(c.ext);
  }
}

TEST(ScanBoardFilesTest, ListsMatchingFilesSortedByCodeUnits) {
  TempDir dir;
  for (const char* name : {"b.bbs", "A.BBS", "_yahoo.bbs", "test.bbs.txt", "t.out", "日本.bbs"})
    dir.Write(name, "");
  // A folder named like a board file must not be listed.
  fs::create_directory(dir.path() / "x.bbs");
  // Both with and without the closing slash.
  for (std::u16string folder : {dir.dir(), dir.dir().substr(0, dir.dir().size() - 1)}) {
    EXPECT_EQ(Files(ScanBoardFiles(folder)),
              (std::vector<std::u16string>{u"A.BBS", u"_yahoo.bbs", u"b.bbs", u"日本.bbs"}));
  }
  EXPECT_EQ(Files(ScanOutputFiles(dir.dir())), std::vector<std::u16string>{u"t.out"});
  // A folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(ScanBoardFiles(dir.dir() + u"missing/").empty());
}

TEST(ScanBoardFilesTest, ReadsTheBasicKeysWithDefaults) {
  TempDir dir;
  // The file is written in Shift JIS, so the Japanese values must come back decoded.
  dir.Write("full.bbs", EncodeSjis(u"[basic]\r\nname=掲示板\r\nurl=http://b/\r\nmsgurl=mid=\r\n"
                                   u"msgstr=番号\r\nfirst_msgno=0\r\n"));
  dir.Write("none.bbs", "[other]\r\nname=x\r\n");
  dir.Write("full.out", EncodeSjis(u"[basic]\r\nname=出力\r\nmark=dat\r\n"));
  dir.Write("none.out", "");

  const auto boards = ScanBoardFiles(dir.dir());
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].name, u"掲示板");
  EXPECT_EQ(boards[0].url, u"http://b/");
  EXPECT_EQ(boards[0].msgurl, u"mid=");
  EXPECT_EQ(boards[0].msgstr, u"番号");
  EXPECT_EQ(boards[0].first_msgno, u"0");
  // A board file without a [basic] section gets the name "？？？", empty strings and the first
  // message number "1"; an output file's mark defaults to "html".
  EXPECT_EQ(boards[1].name, u"？？？");
  EXPECT_EQ(boards[1].url, u"");
  EXPECT_EQ(boards[1].msgurl, u"");
  EXPECT_EQ(boards[1].msgstr, u"");
  EXPECT_EQ(boards[1].first_msgno, u"1");

  const auto outputs = ScanOutputFiles(dir.dir());
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].name, u"出力");
  EXPECT_EQ(outputs[0].mark, u"dat");
  EXPECT_EQ(outputs[1].name, u"？？？");
  EXPECT_EQ(outputs[1].mark, u"html");
}

TEST(FillBoardListTest, SelectsTheSavedOrTheLastPreferredBoard) {
  struct Case {
    const char* name;
    std::vector<const char*> files;
    std::optional<std::string> ini;  // nullopt: no settings file
    const char16_t* selected;
  };
  // Rules this table pins: a non-empty bbs_file in [main] wins when a file has exactly that name.
  // With no saved value or an empty one, the last file ending in "_yahoo.bbs" (case-sensitive)
  // wins, otherwise the first file. A saved name that matches no file selects the first file, even
  // when a "_yahoo" file exists.
  const Case cases[] = {
      {"last preferred wins",
       {"a_yahoo.bbs", "b_yahoo.bbs", "c.bbs"},
       std::nullopt,
       u"b_yahoo.bbs"},
      {"bare preferred name", {"A.bbs", "_yahoo.bbs"}, "[main]\r\n", u"_yahoo.bbs"},
      {"empty saved value", {"a.bbs", "z_yahoo.bbs"}, "[main]\r\nbbs_file=\r\n", u"z_yahoo.bbs"},
      {"preferred is case-sensitive", {"a.bbs", "x_YAHOO.bbs"}, std::nullopt, u"a.bbs"},
      {"saved file", {"a.bbs", "c.bbs", "z_yahoo.bbs"}, "[main]\r\nbbs_file=c.bbs\r\n", u"c.bbs"},
      {"saved file missing", {"a.bbs", "x_yahoo.bbs"}, "[main]\r\nbbs_file=gone.bbs\r\n", u"a.bbs"},
      {"saved differs in case", {"a.bbs", "c.bbs"}, "[main]\r\nbbs_file=C.bbs\r\n", u"a.bbs"},
      {"other section", {"a.bbs", "c.bbs"}, "[x]\r\nbbs_file=c.bbs\r\n", u"a.bbs"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const char* file : c.files) dir.Write(file, "[basic]\r\nname=N\r\n");
    if (c.ini) dir.Write("tmind.ini", *c.ini);
    const auto list = FillBoardList(dir.dir(), dir.dir() + u"tmind.ini");
    ASSERT_EQ(list.entries.size(), c.files.size()) << c.name;
    // Every file here is named "N", so each line must be "N", one line per entry.
    EXPECT_EQ(list.lines, std::vector<std::u16string>(c.files.size(), u"N")) << c.name;
    EXPECT_EQ(list.entries.at(list.selected).file, c.selected) << c.name;
  }
}

TEST(FillOutputListTest, SelectsTheSavedTypeElseTheFirst) {
  struct Case {
    const char* ini;
    const char16_t* selected;
  };
  const Case cases[] = {
      {"[main]\r\nout_file=b.out\r\n", u"b.out"},
      {"[main]\r\nout_file=B.out\r\n", u"a.out"},
      {"[main]\r\n", u"a.out"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // The files are written out of order, and the list comes back sorted, so "the first" means
    // a.out.
    for (const char* file : {"c.out", "a.out", "b.out"}) dir.Write(file, "");
    dir.Write("tmind.ini", c.ini);
    const auto list = FillOutputList(dir.dir(), dir.dir() + u"tmind.ini");
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries.at(list.selected).file, c.selected) << c.ini;
  }
}

TEST(FillListsTest, NoFileGivesOnePlaceholderWithAnEmptyEntry) {
  TempDir dir;
  dir.Write("tmind.ini", "[main]\r\nbbs_file=a.bbs\r\nout_file=a.out\r\n");
  // A folder named a.bbs is the only candidate, so no board file exists even though the settings
  // name one.
  fs::create_directory(dir.path() / "a.bbs");

  const auto boards = FillBoardList(dir.dir(), dir.dir() + u"tmind.ini");
  EXPECT_EQ(boards.lines, std::vector<std::u16string>{u"掲示板設定ファイル(*.bbs)無し"});
  ASSERT_EQ(boards.entries.size(), 1u);
  EXPECT_EQ(boards.entries[0].file, u"");
  // The placeholder's first_msgno is empty, unlike the "1" that a real file without the key gets.
  EXPECT_EQ(boards.entries[0].first_msgno, u"");
  EXPECT_EQ(boards.selected, 0);

  const auto outputs = FillOutputList(dir.dir(), dir.dir() + u"tmind.ini");
  EXPECT_EQ(outputs.lines, std::vector<std::u16string>{u"出力タイプ指定ファイル(*.out)無し"});
  ASSERT_EQ(outputs.entries.size(), 1u);
  EXPECT_EQ(outputs.entries[0].mark, u"");
  EXPECT_EQ(outputs.selected, 0);
}

}  // namespace
}  // namespace threadminder
