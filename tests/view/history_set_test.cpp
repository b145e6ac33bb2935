/*
 * Tests SetHistoryToMain, which turns a stored history entry into main-window settings plus the
 * board and output list selections. It also tests OutputTypeName, which looks up an output type's
 * display name by file. Lists builds the lists and the current settings that an entry is applied
 * to. Stored is a complete entry that the cases edit before applying it.
 */
#include "view/history_set.h"

#include <gtest/gtest.h>

#include <string>

namespace threadminder {
namespace {

struct Lists {
  DefinitionList<BoardListEntry> boards;
  DefinitionList<OutputListEntry> outputs;
  MainSettings settings;

  Lists() {
    // demo.bbs appears twice so the tests can show that selection by file name takes the first
    // match, index 1.
    boards.entries = {{u"a.bbs", u"A", u"", u"", u"", u"1"},
                      {u"demo.bbs", u"デモ", u"", u"", u"mid", u"1"},
                      {u"demo.bbs", u"second copy", u"", u"", u"", u"1"}};
    boards.selected = 0;
    outputs.entries = {{u"html.out", u"HTML", u"html"}, {u"text.out", u"テキスト", u"txt"}};
    outputs.selected = 0;
    settings.url1 = u"http://other/?mid=";
    settings.from = u"1";
    settings.to = u"100";
    settings.timeout = u"15";
    settings.devide = true;
    settings.devidekind = 1;
    settings.devidedatekind = 2;
    settings.board = boards.entries[0];
    settings.output = outputs.entries[0];
    settings.bbs_file = u"a.bbs";
    settings.out_file = u"html.out";
  }
};

HistoryEntry Stored() {
  HistoryEntry e;
  e.url1 = u"http://127.0.0.1/board/read?topic=demo&mid=";
  e.url2 = u"&enc=euc";
  e.from = u"1";
  e.to = u"200";
  e.maxmsg = u"0";
  e.bbs_file = u"demo.bbs";
  e.out_file = u"text.out";
  e.outfile = u"/data/topic.txt";
  e.topictofilename = u"0";
  e.createtitleindex = u"1";
  e.nooutblank = u"1";
  e.devide = u"1";
  e.devidekind = u"2";
  e.devidecnt = u"50";
  e.devidedatekind = u"1";
  e.devidefilesize = u"300";
  e.last_msg_no = u"250";
  return e;
}

TEST(SetHistoryToMainTest, CopiesTheEntrySoTheNextRunGoesOn) {
  Lists lists;
  const HistorySetResult set =
      SetHistoryToMain(Stored(), lists.settings, lists.boards, lists.outputs);
  const MainSettings& s = set.settings;
  EXPECT_EQ(s.url1, u"http://127.0.0.1/board/read?topic=demo&mid=");
  EXPECT_EQ(s.url2, u"&enc=euc");
  // From and to both become the last message number plus one, 250 + 1 = 251, so the next run
  // starts after what was already fetched.
  EXPECT_EQ(s.from, u"251");
  EXPECT_EQ(s.to, u"251");
  // Flags stored as "0" or "1" become booleans.
  EXPECT_FALSE(s.maxmsg);
  EXPECT_EQ(s.outfile, u"/data/topic.txt");
  EXPECT_FALSE(s.topictofilename);
  EXPECT_TRUE(s.devide);
  EXPECT_EQ(s.devidecnt, u"50");
  EXPECT_EQ(set.board_selected, 1);  // the first entry of that file
  EXPECT_EQ(s.board.name, u"デモ");
  EXPECT_EQ(s.bbs_file, u"demo.bbs");
  EXPECT_EQ(set.output_selected, 1);
  EXPECT_EQ(s.output.mark, u"txt");
  EXPECT_EQ(s.out_file, u"text.out");
  EXPECT_TRUE(s.createtitleindex);
  EXPECT_TRUE(s.nooutblank);
  // The stored kind texts arrive as integers, e.g. "2" becomes 2.
  EXPECT_EQ(s.devidekind, 2);
  EXPECT_EQ(s.devidedatekind, 1);
  EXPECT_EQ(s.devidefilesize, u"300");
  EXPECT_EQ(s.timeout, u"15");  // not part of an entry
}

TEST(SetHistoryToMainTest, WhatTheListsOrControlsCannotTakeLeavesThemAsTheyAre) {
  struct Case {
    const char* name;
    void (*edit)(HistoryEntry&);
    void (*check)(const HistorySetResult&);
  };
  const Case cases[] = {
      {"board file gone", [](HistoryEntry& e) { e.bbs_file = u"gone.bbs"; },
       [](const HistorySetResult& r) {
         // A board file missing from the list leaves index 0 and the settings' board untouched,
         // while the rest of the entry is still applied.
         EXPECT_EQ(r.board_selected, 0);
         EXPECT_EQ(r.settings.board.file, u"a.bbs");
         EXPECT_EQ(r.settings.bbs_file, u"a.bbs");
         EXPECT_EQ(r.output_selected, 1);
         EXPECT_EQ(r.settings.from, u"251");
       }},
      {"output type gone", [](HistoryEntry& e) { e.out_file = u"gone.out"; },
       [](const HistorySetResult& r) {
         EXPECT_EQ(r.output_selected, 0);
         EXPECT_EQ(r.settings.output.file, u"html.out");
         EXPECT_EQ(r.board_selected, 1);
       }},
      {"no board file recorded", [](HistoryEntry& e) { e.bbs_file = u""; },
       [](const HistorySetResult& r) { EXPECT_EQ(r.board_selected, 0); }},
      {"format-1 entry: empty values read as 0",
       [](HistoryEntry& e) {
         // Empty fields read as 0, while devidefilesize, a text field, stays empty.
         e.createtitleindex = e.nooutblank = e.devidekind = e.devidedatekind = u"";
         e.devidefilesize = u"";
       },
       [](const HistorySetResult& r) {
         EXPECT_FALSE(r.settings.createtitleindex);
         EXPECT_FALSE(r.settings.nooutblank);
         EXPECT_EQ(r.settings.devidekind, 0);
         EXPECT_EQ(r.settings.devidedatekind, 0);
         EXPECT_EQ(r.settings.devidefilesize, u"");
       }},
      {"values no control holds",
       [](HistoryEntry& e) {
         // Values no control can show are ignored one by one: maxmsg 2, devide -1, devidekind 7
         // and devidedatekind 3.
         e.maxmsg = u"2";
         e.devide = u"-1";
         e.devidekind = u"7";
         e.devidedatekind = u"3";
       },
       [](const HistorySetResult& r) {
         // As the settings had them.
         EXPECT_TRUE(r.settings.maxmsg);
         EXPECT_TRUE(r.settings.devide);
         EXPECT_EQ(r.settings.devidekind, 1);
         EXPECT_EQ(r.settings.devidedatekind, 2);
       }},
      {"last message not a number", [](HistoryEntry& e) { e.last_msg_no = u""; },
       [](const HistorySetResult& r) {
         // With no number to add to, both fields become 1, so to does not stay at its old 100.
         EXPECT_EQ(r.settings.from, u"1");
         EXPECT_EQ(r.settings.to, u"1");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lists lists;
    HistoryEntry e = Stored();
    c.edit(e);
    c.check(SetHistoryToMain(e, lists.settings, lists.boards, lists.outputs));
  }

  // Lists without files hold only their placeholder, which no entry selects.
  DefinitionList<BoardListEntry> no_boards;
  no_boards.entries = {{}};
  DefinitionList<OutputListEntry> no_outputs;
  no_outputs.entries = {{}};
  HistoryEntry unnamed = Stored();
  unnamed.bbs_file = unnamed.out_file = u"";
  const HistorySetResult set = SetHistoryToMain(unnamed, MainSettings{}, no_boards, no_outputs);
  EXPECT_EQ(set.board_selected, 0);
  EXPECT_EQ(set.output_selected, 0);
}

TEST(OutputTypeNameTest, FirstEntryOfTheFile) {
  DefinitionList<OutputListEntry> outputs;
  outputs.entries = {{u"html.out", u"HTML", u"html"},
                     {u"text.out", u"テキスト", u"txt"},
                     {u"text.out", u"later", u"txt"}};
  // Matching is by exact, case-sensitive file name and returns the first entry's name, so the
  // later duplicate is never used.
  EXPECT_EQ(OutputTypeName(outputs, u"text.out"), u"テキスト");
  EXPECT_EQ(OutputTypeName(outputs, u"TEXT.out"), std::nullopt);
  EXPECT_EQ(OutputTypeName(outputs, u"gone.out"), std::nullopt);
  outputs.entries = {{}};
  // An empty name does not match the placeholder entry.
  EXPECT_EQ(OutputTypeName(outputs, u""), std::nullopt);
}

}  // namespace
}  // namespace threadminder
