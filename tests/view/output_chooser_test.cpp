/*
 * Tests the pure helpers behind the output file and folder pickers. It covers the filter label
 * built from the output type's mark, the fixed titles and filter text, and the folder a folder
 * browser starts in for a given output text. It also covers how a chosen folder or file is turned
 * back into text. FolderBrowserStart is checked against a real temporary tree, because whether a
 * path names an existing folder decides what it returns.
 */
#include "view/output_chooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::TempDir;

// The mark is put after "*." as it stands, so the empty mark still leaves the pattern in the label
// as "(*.)".
TEST(OutputTypeFilterLabelTest, NamesTheMarkOfTheSelectedOutputType) {
  EXPECT_EQ(OutputTypeFilterLabel(u"html"), u"出力タイプ (*.html)");
  EXPECT_EQ(OutputTypeFilterLabel(u"dat"), u"出力タイプ (*.dat)");
  // The placeholder output type has no mark.
  EXPECT_EQ(OutputTypeFilterLabel(u""), u"出力タイプ (*.)");
  // The titles mix half-width and full-width katakana, and comparing whole UTF-16 strings pins
  // every code unit, so a change of width would fail here.
  EXPECT_EQ(std::u16string(kChooseFileTitle), u"保存するﾌｧｲﾙを指定してください。");
  EXPECT_EQ(std::u16string(kChooseFolderTitle), u"保存先ﾌｫﾙﾀﾞを指定して下さい。");
  EXPECT_EQ(std::u16string(kAllFilesFilter), u"すべてのファイル (*.*)");
}

// The tree holds out/existing.html as a file and out/topic.html as a folder. A path whose last
// name is an existing folder is kept; otherwise it is cut back to its parent, whether or not the
// file exists.
TEST(FolderBrowserStartTest, StartsAtTheFolderOfTheOutputText) {
  TempDir temp;
  temp.Write("out/existing.html", "x");
  std::filesystem::create_directories(temp.path() / "out" / "topic.html");  // a folder so named
  const std::u16string dir = temp.dir();                                    // ends in "/"
  // The temporary folder without its closing "/", which is the form FolderBrowserStart returns for
  // it.
  const std::u16string base = dir.substr(0, dir.size() - 1);

  struct Case {
    std::u16string outfile, expected;
  };
  // As traced by these cases, one closing "/" is dropped and the path is kept if it is an existing
  // folder. Otherwise it is cut once at its last "/" without checking the parent: "missing/sub/"
  // becomes "missing", a relative name with no "/" stays whole, and "//" ends as "/".
  const Case cases[] = {
      {u"/", u"/"},
      {u"", u""},
      {u"//", u"/"},
      {dir, base},
      {base, base},
      {dir + u"out", dir + u"out"},
      {dir + u"out/", dir + u"out"},
      // Only one closing "/" is dropped before the check.
      {dir + u"out//", dir + u"out/"},
      {dir + u"out/topic.html", dir + u"out/topic.html"},
      {dir + u"out/existing.html", dir + u"out"},
      {dir + u"out/new.html", dir + u"out"},
      {dir + u"missing/sub/", dir + u"missing"},
      {dir + u"missing/topic", dir + u"missing"},
      // A name right under the root has no "/" after the first character to cut at.
      {u"/tm-no-such-file.html", u"/tm-no-such-file.html"},
      {u"/tm-no-such-folder/", u"/tm-no-such-folder"},
      {u"topic.html", u"topic.html"},
      {u"out/topic.html", u"out"},
  };
  // Each failure names its input, converted to UTF-8.
  for (const auto& c : cases)
    EXPECT_EQ(FolderBrowserStart(c.outfile), c.expected) << ToUtf8(c.outfile);
}

// Length is counted in Shift_JIS bytes. At 255 bytes the path is kept, and at 256 or more it is
// cut to 128 UTF-16 characters. For example, 18 + 238 single-byte characters is 256 bytes, so 128
// characters remain. "/" plus 128 double-byte characters is 1 + 256 = 257 bytes, so "/" plus 127
// remain.
TEST(FolderBrowserStartTest, CutsPathsOfTwoHundredFiftySixShiftJisBytesTo128Characters) {
  // With 237 'a' this is 18 + 237 = 255 bytes, one short of the cut.
  const std::u16string root = u"/tm-no-such-folder";  // 18 characters, one byte each
  struct Case {
    const char* name;
    std::u16string outfile, expected;
  };
  const Case cases[] = {
      {"255 bytes", root + std::u16string(237, u'a'), root + std::u16string(237, u'a')},
      {"256 bytes", root + std::u16string(238, u'a'),
       root + std::u16string(128 - root.size(), u'a')},
      {"double-byte 255", u"/" + std::u16string(127, u'あ'), u"/" + std::u16string(127, u'あ')},
      {"double-byte 257", u"/" + std::u16string(128, u'あ'), u"/" + std::u16string(127, u'あ')},
      // Half-width katakana are one byte in Shift_JIS, though three in UTF-8.
      {"half-width kana", u"/" + std::u16string(200, u'ｱ'), u"/" + std::u16string(200, u'ｱ')},
      // The folder is taken first; only its length counts.
      {"file in a long folder",
       root + u"/" + std::u16string(100, u'd') + u"/" + std::u16string(300, u'f'),
       root + u"/" + std::u16string(100, u'd')},
      {"surrogate pair at the cut",
       u"/" + std::u16string(126, u'a') + u"\U0001F600" + std::u16string(200, u'b'),
       u"/" + std::u16string(126, u'a')},
  };
  // In the surrogate case, "/" plus 126 'a' is 127 characters and the emoji would take positions
  // 128 and 129. A cut at 128 would keep only its high half, so the expected text ends before the
  // pair and drops it whole.
  for (const auto& c : cases) EXPECT_EQ(FolderBrowserStart(c.outfile), c.expected) << c.name;
}

// ChosenFolderText adds one "/" unless the text already ends in one, and leaves "" empty.
// ChosenFileText trims only ASCII spaces, so an ideographic space and a tab survive, and an
// all-space name becomes empty.
TEST(ChosenTextTest, FolderGetsItsClosingSlashAndFileLosesOuterSpaces) {
  struct Case {
    const char16_t* chosen;
    const char16_t* expected;
  };
  const Case folders[] = {
      {u"/", u"/"},
      {u"/home/u/out", u"/home/u/out/"},
      {u"/home/u/out/", u"/home/u/out/"},
      {u"/home/u/出力", u"/home/u/出力/"},
      {u"", u""},
  };
  for (const auto& c : folders)
    EXPECT_EQ(ChosenFolderText(c.chosen), c.expected) << ToUtf8(c.chosen);

  const Case files[] = {
      {u"/home/u/a b.html", u"/home/u/a b.html"},
      {u"  /home/u/a.html  ", u"/home/u/a.html"},
      {u"\u3000/home/u/a.html\t", u"\u3000/home/u/a.html\t"},
      {u"   ", u""},
  };
  for (const auto& c : files) EXPECT_EQ(ChosenFileText(c.chosen), c.expected) << ToUtf8(c.chosen);
}

}  // namespace
}  // namespace threadminder
