/*
 * Tests WriteProfileStrings and WriteProfileString, which set keys in one section of an INI-style
 * file and leave every other byte as it was. A table gives the file before, the keys and the exact
 * bytes after. Further tests check that ReadKey reads back each written value, and that a folder
 * in place of the file or a missing parent folder makes the write fail with nothing created.
 */
#include "core/profile_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/section_file.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using namespace std::string_literals;
using testing::TempDir;
using Keys = std::vector<std::pair<std::u16string, std::u16string>>;

// after is compared byte for byte with the file, including its line ends.
struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file yet
  std::u16string section;
  Keys keys;
  std::string after;
};

// A key line found in the section is replaced in place, keeping its own line end: CR LF, LF, CR or
// none. A new key goes after the section's last non-blank line with CR LF. A missing section is
// appended at the end, after an unterminated last line gets CR LF. Only the first section and the
// first key line of a name are used, and lines ReadKey would miss (k =1, " K=2") are not replaced.
// Each CR or LF in a value becomes one space. A key given twice keeps its last value, placed where
// it first came.
const WriteCase kWriteCases[] = {
    {"creates the file",
     std::nullopt,
     u"main",
     {{u"url1", u"http://x/"}},
     "[main]\r\nurl1=http://x/\r\n"},
    {"empty file", "", u"main", {{u"k", u"v"}}, "[main]\r\nk=v\r\n"},
    {"adds the section after an unterminated last line",
     "[other]\r\na=1",
     u"main",
     {{u"k", u"v"}},
     "[other]\r\na=1\r\n[main]\r\nk=v\r\n"},
    {"replaces in place keeping the line end",
     "[main]\nk=old\nz=1\n",
     u"main",
     {{u"k", u"new"}},
     "[main]\nk=new\nz=1\n"},
    {"replaces a CR-ended line", "[main]\rk=old\rz=1", u"main", {{u"k", u""}}, "[main]\rk=\rz=1"},
    {"replaces the unterminated last line",
     "[main]\r\nk=old",
     u"main",
     {{u"k", u"new"}},
     "[main]\r\nk=new"},
    {"adds after the last non-blank line of the section",
     "[main]\r\na=1\r\n\r\n  \r\n[next]\r\nb=2\r\n",
     u"main",
     {{u"k", u"v"}},
     "[main]\r\na=1\r\nk=v\r\n\r\n  \r\n[next]\r\nb=2\r\n"},
    {"adds right after a header with an empty body",
     "[main]\r\n\r\n[next]\r\n",
     u"main",
     {{u"k", u"v"}},
     "[main]\r\nk=v\r\n\r\n[next]\r\n"},
    {"adds after an unterminated header", "[main]", u"main", {{u"k", u"v"}}, "[main]\r\nk=v\r\n"},
    {"header with spaces around is the section",
     "  [main] \r\na=1\r\n",
     u"main",
     {{u"k", u"v"}},
     "  [main] \r\na=1\r\nk=v\r\n"},
    {"only the first of two sections",
     "[main]\r\na=1\r\n[main]\r\nk=old\r\n",
     u"main",
     {{u"k", u"v"}},
     "[main]\r\na=1\r\nk=v\r\n[main]\r\nk=old\r\n"},
    {"same key in another section is not touched",
     "[other]\r\nk=1\r\n[main]\r\n",
     u"main",
     {{u"k", u"v"}},
     "[other]\r\nk=1\r\n[main]\r\nk=v\r\n"},
    {"a line that ReadKey would not find is not replaced",
     "[main]\r\nk =1\r\n K=2\r\n",
     u"main",
     {{u"k", u"v"}},
     "[main]\r\nk =1\r\n K=2\r\nk=v\r\n"},
    {"first of two key lines",
     "[main]\r\nk=1\r\nk=2\r\n",
     u"main",
     {{u"k", u"v"}},
     "[main]\r\nk=v\r\nk=2\r\n"},
    {"line breaks in values become spaces",
     std::nullopt,
     u"main",
     {{u"k", u"a\r\nb\rc\nd"}},
     "[main]\r\nk=a  b c d\r\n"},
    {"several keys in one write",
     "[main]\r\nb=old\r\n",
     u"main",
     {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}, {u"a", u"4"}},
     "[main]\r\nb=2\r\na=4\r\nc=3\r\n"},
    {"Shift_JIS value",
     std::nullopt,
     u"main",
     {{u"outfile", u"/データ/本.html"}},
     "[main]\r\noutfile=" + EncodeSjis(u"/データ/本.html") + "\r\n"},
    {"other lines byte for byte",
     "junk\x81\r\n[main]\r\n; \xff\xfe note\n\x00x=1\r\nk=old\r\n[t]\r\n\t\r\n"s,
     u"main",
     {{u"k", u"new"}},
     "junk\x81\r\n[main]\r\n; \xff\xfe note\n\x00x=1\r\nk=new\r\n[t]\r\n\t\r\n"s},
};

TEST(WriteProfileStringsTest, KeepsTheProfileContract) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::u16string file = dir.dir() + u"tmind.ini";
    if (c.before) dir.Write("tmind.ini", *c.before);
    // Every case must succeed, creating the file when it is missing.
    ASSERT_TRUE(WriteProfileStrings(file, c.section, c.keys));
    EXPECT_EQ(dir.Read("tmind.ini"), c.after);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "tmind.ini.tmp"));
  }
}

// Values keep their surrounding spaces, and a line break comes back as a space.
TEST(WriteProfileStringsTest, ReadKeyFindsWhatWasWritten) {
  TempDir dir;
  const std::u16string file = dir.dir() + u"tmind.ini";
  dir.Write("tmind.ini", "[main]\r\nfrom=1\r\n\r\n[other]\r\nto=9\r\n");
  ASSERT_TRUE(WriteProfileString(u"main", u"to", u"20", file));
  ASSERT_TRUE(WriteProfileString(u"main", u"from", u" 5 ", file));
  ASSERT_TRUE(WriteProfileString(u"main", u"log", u"x\ny", file));
  EXPECT_EQ(ReadKey(file, u"main", u"to", u"-"), u"20");
  EXPECT_EQ(ReadKey(file, u"main", u"from", u"-"), u" 5 ");
  EXPECT_EQ(ReadKey(file, u"main", u"log", u"-"), u"x y");
  EXPECT_EQ(ReadKey(file, u"other", u"to", u"-"), u"9");
}

TEST(WriteProfileStringsTest, LeavesAFileItCannotReadAlone) {
  TempDir dir;
  // A folder where the file should be cannot be read, so the write fails and the folder stays as
  // it was.
  std::filesystem::create_directory(dir.path() / "tmind.ini");
  EXPECT_FALSE(WriteProfileString(u"main", u"k", u"v", dir.dir() + u"tmind.ini"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "tmind.ini"));
}

TEST(WriteProfileStringsTest, FailsInAMissingFolder) {
  TempDir dir;
  // The missing folder is not created for the write.
  EXPECT_FALSE(WriteProfileString(u"main", u"k", u"v", dir.dir() + u"nowhere/tmind.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
}

}  // namespace
}  // namespace threadminder
