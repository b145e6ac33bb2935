/*
 * Checks how ReadKey and ReadSection read a bracket-sectioned settings file from disk, using
 * tables of cases. Each case writes its raw bytes to one file in a temporary folder, calls the
 * reader on that path and compares the decoded UTF-16 result. The file name is the same for every
 * case, and each write replaces the bytes of the case before. The key cases fix exact,
 * case-sensitive matching, which occurrence wins, the three line-end styles, Shift_JIS decoding
 * and damaged input. The section cases fix how a section's lines are joined, and both readers must
 * return the caller's fallback for a path they cannot read.
 */
#include "core/section_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using namespace std::string_literals;
using testing::TempDir;

// One ReadKey case: the raw file bytes, the section and key to ask for, and the text the call must
// return; name is shown through SCOPED_TRACE when the case fails.
struct KeyCase {
  const char* name;
  std::string bytes;  // the file as it stands on disk
  std::u16string section;
  std::u16string key;
  std::u16string expected;  // "<default>" when the fallback must come back
};

// Every key case passes this as the fallback, and no case file holds it as a value, so an expected
// value equal to it can only mean the key was not found.
constexpr char16_t kFallback[] = u"<default>";

// A header must match exactly once leading and trailing spaces are dropped: a tab, spaces inside
// the brackets or a change of letter case all miss. A key must start the line and be followed
// directly by '='. The value is everything after the first '=' up to the line end, so "wait==5="
// gives "=5=" and trailing spaces stay. Only the first matching section is searched, and the first
// matching key in it wins. The "s" literal in the binary case keeps its embedded NUL bytes. A lead
// byte cut off at end of file must decode to the shown character rather than end the value.
const KeyCase kKeyCases[] = {
    {"plain", "[basic]\r\nwait=5\r\n", u"basic", u"wait", u"5"},
    {"header with spaces around", "  [basic]  \r\nwait=5\r\n", u"basic", u"wait", u"5"},
    {"spaces inside brackets", "[ basic ]\r\nwait=5\r\n", u"basic", u"wait", kFallback},
    {"header case differs", "[Basic]\r\nwait=5\r\n", u"basic", u"wait", kFallback},
    {"tab before header is not trimmed", "\t[basic]\r\nwait=5\r\n", u"basic", u"wait", kFallback},
    {"key case differs", "[basic]\r\nWait=5\r\n", u"basic", u"wait", kFallback},
    {"indented key", "[basic]\r\n  wait=5\r\n", u"basic", u"wait", kFallback},
    {"space before equals", "[basic]\r\nwait =5\r\n", u"basic", u"wait", kFallback},
    {"trailing spaces kept", "[basic]\r\nwait=5  \r\n", u"basic", u"wait", u"5  "},
    {"empty value is found", "[basic]\r\nwait=\r\n", u"basic", u"wait", u""},
    {"empty value at end of file", "[basic]\r\nwait=", u"basic", u"wait", u""},
    {"further equals belong to the value", "[basic]\r\nwait==5=\r\n", u"basic", u"wait", u"=5="},
    {"longer key is not a match", "[basic]\r\nwaits=1\r\nwait=2\r\n", u"basic", u"wait", u"2"},
    {"first occurrence wins", "[basic]\r\nwait=1\r\nwait=2\r\n", u"basic", u"wait", u"1"},
    {"only the first section is searched", "[basic]\r\na=1\r\n[basic]\r\nwait=2\r\n", u"basic",
     u"wait", kFallback},
    {"key in the next section", "[basic]\r\na=1\r\n[cut]\r\nwait=2\r\n", u"basic", u"wait",
     kFallback},
    {"key before any header", "wait=1\r\n[basic]\r\n", u"basic", u"wait", kFallback},
    {"header line is not a key line", "[basic]\r\n", u"basic", u"[basic]", kFallback},
    {"blank lines inside", "[basic]\r\n\r\n   \r\nwait=5", u"basic", u"wait", u"5"},
    {"tab-indented bracket line does not end the section", "[basic]\r\n\t[x]\r\nwait=5\r\n",
     u"basic", u"wait", u"5"},
    {"lone CR", "[a]\rk=1\r[basic]\rwait=7\rz=1", u"basic", u"wait", u"7"},
    {"lone LF", "[a]\nk=1\n[basic]\nwait=7\nz=1\n", u"basic", u"wait", u"7"},
    {"mixed line ends", "[a]\r\nk=1\n[basic]\rwait=7\r\n", u"basic", u"wait", u"7"},
    {"LF CR is two line ends", "[basic]\n\rwait=7\n\r", u"basic", u"wait", u"7"},
    {"Shift_JIS value", "[basic]\r\nname=" + EncodeSjis(u"掲示板①") + "\r\n", u"basic", u"name",
     u"掲示板①"},
    {"Shift_JIS section name", EncodeSjis(u"[設定]\r\nk=あ\r\n"), u"設定", u"k", u"あ"},
    // The second byte of 云 is "]": the line is text, not a header.
    {"two-byte character ending in a bracket byte",
     "[basic]\r\n" + EncodeSjis(u"[云") + "\r\nwait=5\r\n", u"basic", u"wait", u"5"},
    {"empty file", "", u"basic", u"wait", kFallback},
    {"binary bytes", "\0\xff\x81[basic\x00]\r\n\xfe="s, u"basic", u"wait", kFallback},
    {"truncated inside a character", "[basic]\r\nwait=5\x82", u"basic", u"wait", u"5・"},
};

// All cases share one EXPECT line, so the SCOPED_TRACE name is what tells a failing case apart in
// the output.
TEST(ReadKeyTest, FollowsTheLineRules) {
  TempDir dir;
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // Write replaces the previous case's file, so no bytes carry over from one case to the next.
    dir.Write("f.ini", c.bytes);
    // dir.dir() is joined to the file name with no separator added, so it must already end in one.
    EXPECT_EQ(ReadKey(dir.dir() + u"f.ini", c.section, c.key, kFallback), c.expected);
  }
}

// A missing file, the folder itself and an empty path must each give back the fallback, not an
// empty string.
TEST(ReadKeyTest, UnreadableFileGivesTheFallback) {
  TempDir dir;
  EXPECT_EQ(ReadKey(dir.dir() + u"missing.ini", u"basic", u"k", u"dflt"), u"dflt");
  // A folder is not a readable file.
  EXPECT_EQ(ReadKey(dir.dir(), u"basic", u"k", u"dflt"), u"dflt");
  EXPECT_EQ(ReadKey(u"", u"basic", u"k", u"dflt"), u"dflt");
}

// The same key is read before and after the file is rewritten, and the second read must return the
// new value, so ReadKey may not keep what it read the first time.
TEST(ReadKeyTest, SeesEditsBetweenCalls) {
  TempDir dir;
  dir.Write("f.ini", "[basic]\r\nwait=1\r\n");
  EXPECT_EQ(ReadKey(dir.dir() + u"f.ini", u"basic", u"wait", u""), u"1");
  dir.Write("f.ini", "[basic]\r\nwait=2\r\n");
  EXPECT_EQ(ReadKey(dir.dir() + u"f.ini", u"basic", u"wait", u""), u"2");
}

// One ReadSection case; it has no key, and expected is the joined body of the section.
struct SectionCase {
  const char* name;
  std::string bytes;
  std::u16string section;
  std::u16string expected;
};

// The body of a section is its non-empty lines joined with no separator, each line kept exactly as
// written. A line holding only spaces still counts, so "<html>", "  " and "<body>" give "<html>
// <body>", while zero-length lines add nothing. The body ends at the next header, even an indented
// one such as "  [note]  ", or at end of file. A section that does not exist gives an empty
// string; the fallback is only for unreadable files.
const SectionCase kSectionCases[] = {
    {"lines joined without breaks", "[html1]\r\n<html>\r\n\r\n  \r\n<body>\r\n[html2]\r\nx\r\n",
     u"html1", u"<html>  <body>"},
    {"missing section is empty, not the fallback", "[html1]\r\na\r\n", u"html2", u""},
    {"only empty lines", "[html1]\r\n\r\n\r\n[html2]\r\n", u"html1", u""},
    {"bracketed template line ends the section", "[html2]\r\n<p>\r\n  [note]  \r\n</p>\r\n",
     u"html2", u"<p>"},
    {"first of two sections", "[t]\r\na\r\n[t]\r\nb\r\n", u"t", u"a"},
    {"last section without final line end", "[x]\r\n1\r\n[t]\r\na\r\nb", u"t", u"ab"},
    {"lone LF", "[t]\na\nb\n[u]\nc\n", u"t", u"ab"},
    {"lone CR", "[t]\ra\rb\r[u]\rc\r", u"t", u"ab"},
    {"tabs and spaces kept", "[t]\r\n\t<a href=\"x\"> \r\n", u"t", u"\t<a href=\"x\"> "},
    {"Shift_JIS text", "[t]\r\n" + EncodeSjis(u"<b>本文</b>") + "\r\n", u"t", u"<b>本文</b>"},
};

// "FALLBACK" matches none of the expected texts, so a case that wrongly falls back fails visibly.
TEST(ReadSectionTest, JoinsTheNonEmptyLinesOfTheFirstSection) {
  TempDir dir;
  for (const SectionCase& c : kSectionCases) {
    SCOPED_TRACE(c.name);
    dir.Write("f.out", c.bytes);
    EXPECT_EQ(ReadSection(dir.dir() + u"f.out", c.section, u"FALLBACK"), c.expected);
  }
}

TEST(ReadSectionTest, UnreadableFileGivesTheFallback) {
  TempDir dir;
  EXPECT_EQ(ReadSection(dir.dir() + u"missing.out", u"html1", u"FALLBACK"), u"FALLBACK");
  // A folder path cannot be read as a file and must fall back as a missing file does.
  EXPECT_EQ(ReadSection(dir.dir(), u"html1", u"FALLBACK"), u"FALLBACK");
}

}  // namespace
}  // namespace threadminder
