/*
 * Tests ParseVersionFile, which splits CR LF separated records of file, note and version into
 * UpdateEntry values and gives each a kind based on its file name. It also tests
 * IsPlainDefinitionName, which accepts only simple lowercase .bbs and .out names. Records flattens
 * the parsed entries into comparable values and checks that each one starts unselected with state
 * Nothing.
 */
#include "update/version_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace threadminder {
namespace {

// Mirror of the compared UpdateEntry fields, with defaulted equality so a whole vector is checked
// in one expectation.
struct Record {
  std::u16string file, note;
  std::optional<std::int16_t> version;
  UpdateKind kind;
  friend bool operator==(const Record&, const Record&) = default;
};

std::vector<Record> Records(const VersionFile& parsed) {
  std::vector<Record> records;
  for (const UpdateEntry& e : parsed.entries) {
    records.push_back({e.file, e.note, e.version, e.kind});
    EXPECT_EQ(e.state, UpdateState::Nothing);
    EXPECT_FALSE(e.selected);
  }
  return records;
}

TEST(ParseVersionFile, ReadsRecordsUntilNoFieldIsLeft) {
  constexpr auto B = UpdateKind::Board;
  constexpr auto O = UpdateKind::Output;
  constexpr auto X = UpdateKind::Other;
  struct {
    const char* why;
    std::u16string text;
    bool malformed;
    std::vector<Record> records;
  } cases[] = {
      {"two records",
       u"a.bbs,板A,3\r\nb.out,出力B,12\r\n",
       false,
       {{u"a.bbs", u"板A", 3, B}, {u"b.out", u"出力B", 12, O}}},
      {"last record without CR LF",
       u"a.bbs,n,3\r\nb.out,n,4",
       false,
       {{u"a.bbs", u"n", 3, B}, {u"b.out", u"n", 4, O}}},
      {"spaces trimmed from the file only",
       u"  a.bbs  , note ,7\r\n",
       false,
       {{u"a.bbs", u" note ", 7, B}}},
      {"other kinds stay listed",
       u"readme.txt,n,1\r\nA.BBS,n,1\r\nx.bbs.txt,n,1\r\n",
       false,
       {{u"readme.txt", u"n", 1, X}, {u"A.BBS", u"n", 1, X}, {u"x.bbs.txt", u"n", 1, X}}},
      {"hostile names are of no kind",
       u"../x.bbs,n,1\r\n/etc/x.bbs,n,1\r\na/b.bbs,n,1\r\na\\b.out,n,1\r\n..,n,1\r\n",
       false,
       {{u"../x.bbs", u"n", 1, X},
        {u"/etc/x.bbs", u"n", 1, X},
        {u"a/b.bbs", u"n", 1, X},
        {u"a\\b.out", u"n", 1, X},
        {u"..", u"n", 1, X}}},
      // An empty line joins the next file field, which then holds a line break.
      {"empty line between records",
       u"a.bbs,n,1\r\n\r\nb.bbs,n,2\r\n",
       false,
       {{u"a.bbs", u"n", 1, B}, {u"\r\nb.bbs", u"n", 2, X}}},
      {"text after the last record",
       u"a.bbs,n,1\r\ntrailing words\r\n",
       false,
       {{u"a.bbs", u"n", 1, B}}},
      {"rest beginning with a comma ends the parse",
       u"a.bbs,n,1\r\n,b.bbs,n,2\r\n",
       false,
       {{u"a.bbs", u"n", 1, B}}},
      {"no records", u"nothing here\r\n", false, {}},
      {"empty text", u"", false, {}},
      {"empty note", u"a.bbs,n,1\r\nb.bbs,,2\r\n", true, {{u"a.bbs", u"n", 1, B}}},
      {"empty version", u"a.bbs,n,\r\n", true, {}},
      {"missing second comma", u"a.bbs,n,1\r\nb.bbs,n\r\n", true, {{u"a.bbs", u"n", 1, B}}},
      {"version rounded half to even",
       u"a.bbs,n,2.5\r\nb.bbs,n,3.5\r\nc.bbs,n,7x\r\n",
       false,
       {{u"a.bbs", u"n", 2, B}, {u"b.bbs", u"n", 4, B}, {u"c.bbs", u"n", 7, B}}},
      {"versions beyond 16 bits are not wrapped",
       u"a.bbs,n,32767\r\nb.bbs,n,32768\r\nc.bbs,n,-32768\r\nd.bbs,n,-32769\r\ne.bbs,n,1e10\r\n"
       u"f.bbs,n,65537\r\n",
       false,
       {{u"a.bbs", u"n", 32767, B},
        {u"b.bbs", u"n", std::nullopt, B},
        {u"c.bbs", u"n", -32768, B},
        {u"d.bbs", u"n", std::nullopt, B},
        {u"e.bbs", u"n", std::nullopt, B},
        {u"f.bbs", u"n", std::nullopt, B}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Text with no comma after the last record ends the parse quietly. A record with an empty note
    // or version, or a missing field, sets malformed instead. Records parsed before either point
    // are kept, e.g. the empty-note case keeps a.bbs.
    const VersionFile parsed = ParseVersionFile(c.text);
    EXPECT_EQ(parsed.malformed, c.malformed);
    // Versions take the leading number rounded half to even: 2.5 gives 2, 3.5 gives 4 and 7x gives
    // 7. Values outside int16 give no version rather than wrapping, e.g. 65537 would otherwise
    // wrap to 1.
    EXPECT_EQ(Records(parsed), c.records);
  }
}

TEST(IsPlainDefinitionName, OnlyPlainNamesOfTheTwoKinds) {
  struct {
    std::u16string name;
    bool plain;
  } cases[] = {
      {u"board.bbs", true}, {u"出力.out", true},    {u"a b.bbs", true},    {u".bbs", true},
      {u"../x.bbs", false}, {u"/etc/x.bbs", false}, {u"a/b.bbs", false},   {u"a\\b.bbs", false},
      {u"..", false},       {u".", false},          {u"x.BBS", false},     {u"x.bbs ", false},
      {u"x\tb.bbs", false}, {u"x\r\n.bbs", false},  {u"x\x7F.out", false}, {u"", false},
      {u"version", false},  {u"x.bbs.bak", false},
  };
  for (const auto& c : cases) {
    // Only lowercase .bbs and .out names with no path separator, control character or trailing
    // space pass. A bare .bbs passes, while ".", ".." and the empty name do not.
    EXPECT_EQ(IsPlainDefinitionName(c.name), c.plain) << ::testing::PrintToString(c.name);
  }
}

}  // namespace
}  // namespace threadminder
