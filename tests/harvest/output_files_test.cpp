/*
 * Exercises the output steps a run calls for each message: the split decision, entering the file,
 * writing the message and finally writing the footer. Each file ends in a footer slot of
 * kFooterSlot bytes. Entering an existing file blanks that slot to spaces and appends behind it,
 * messages go in before the blank slot kept at the end, and the footer fills the slot in place.
 * The fixture's Write calls the steps in the run's order, and FileSizeLimit caps growth to mimic a
 * full disk. File naming for splits, indexes and topic titles is also checked.
 */
#include "harvest/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "harvest/footer_slot.h"
#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder::testing {
namespace {

// Widens each byte to one UTF-16 unit, so only ASCII input comes out right.
std::u16string U(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::string Spaces(std::size_t n) { return std::string(n, ' '); }
// The footer text padded with spaces to exactly kFooterSlot bytes. The footer must be shorter than
// the slot.
std::string Slot(std::string_view footer) {
  return std::string(footer) + Spaces(kFooterSlot - footer.size());
}

struct NameCase {
  const char* name;
  std::u16string outfile;
  bool devide;
  int kind;
  long long seq, count;
  bool index;
  std::u16string expected;
};

// Count splits pad the sequence to three digits and size splits to four, while date splits use it
// as is. When count exceeds devidecnt, the next sequence is named. Index files insert _idx before
// the extension. A name without an extension gets "." plus the output mark, and only the last dot
// of the file name counts, not dots in folders.
TEST(OutputFileNameTest, NamesOfSplitAndIndexFiles) {
  const std::vector<NameCase> cases = {
      {"no split", u"/log/topic.html", false, 0, 5, 9, false, u"/log/topic.html"},
      {"no split, index", u"/log/topic.html", false, 0, 5, 9, true, u"/log/topic_idx.html"},
      {"count", u"/log/topic.html", true, 0, 1, 2, false, u"/log/topic_001.html"},
      {"count beyond devidecnt asks for the next", u"/log/topic.html", true, 0, 1, 3, false,
       u"/log/topic_002.html"},
      {"count, index", u"/log/topic.html", true, 0, 2, 1, true, u"/log/topic_002_idx.html"},
      {"count, wide number", u"/log/topic.html", true, 0, 1234, 1, false, u"/log/topic_1234.html"},
      {"no extension gets the mark", u"/log/topic", true, 0, 1, 1, false, u"/log/topic_001.html"},
      {"dot only in the folder", u"/lo.g/topic", true, 0, 1, 1, true, u"/lo.g/topic_001_idx.html"},
      {"size", u"/log/topic.txt", true, 2, 12, 0, false, u"/log/topic_0012.txt"},
      {"size ignores count", u"/log/topic.txt", true, 2, 12, 99, false, u"/log/topic_0012.txt"},
      {"date", u"/log/topic.dat", true, 1, 20010203, 0, false, u"/log/topic_20010203.dat"},
      {"date, index", u"/log/topic.dat", true, 1, 20012, 0, true, u"/log/topic_20012_idx.dat"},
      {"last dot splits", u"/log/a.b.html", true, 0, 1, 1, false, u"/log/a.b_001.html"},
      {"no folder", u"topic.html", true, 0, 1, 1, false, u"topic_001.html"},
  };
  for (const auto& c : cases) {
    MainSettings form;
    form.outfile = c.outfile;
    form.devide = c.devide;
    form.devidekind = c.kind;
    // With devidecnt 2, a count of 3 asks for the next file and a count of 2 or less keeps the
    // current one.
    form.devidecnt = u"2";
    form.output.mark = u"html";
    EXPECT_EQ(OutputFileName(form, c.seq, c.count, c.index), c.expected) << c.name;
  }
}

// The footer is encoded to Shift JIS, cut at 200 bytes and padded with spaces. 199 'a' plus a
// double-byte character would need 201 bytes, so the character is dropped and one space fills the
// slot, while 198 plus 2 fits exactly.
TEST(FooterSlotTest, FillsExactlyTheSlotWithoutSplittingACharacter) {
  const std::u16string a199(199, u'a');
  // 199 + 2 + 9 = 210 bytes: the double-byte character would straddle byte 200.
  EXPECT_EQ(FooterSlotBytes(a199 + u"あ" + u"bbbbbbbbb"), std::string(199, 'a') + " ");
  // A double-byte character ending exactly at byte 200 stays.
  const std::string fits = FooterSlotBytes(std::u16string(198, u'a') + u"あ");
  EXPECT_EQ(fits, std::string(198, 'a') + EncodeSjis(u"あ"));
  EXPECT_EQ(FooterSlotBytes(u"abc"), Slot("abc"));
  EXPECT_EQ(FooterSlotBytes(u"<p>終</p>"), Slot(EncodeSjis(u"<p>終</p>")));
  EXPECT_EQ(FooterSlotBytes(u""), Spaces(kFooterSlot));
  EXPECT_EQ(FooterSlotBytes(std::u16string(210, u'z')), std::string(200, 'z'));
  // 150 double-byte characters (300 bytes) are cut to 200, and the half-width katakana takes one
  // byte, so 1 + 199 fills the slot. Every result is exactly kFooterSlot long.
  for (const std::u16string& footer :
       {a199 + u"あ", std::u16string(150, u'漢'), std::u16string(u"ｱ") + a199}) {
    EXPECT_EQ(FooterSlotBytes(footer).size(), kFooterSlot);
  }
}

// Templates: header "H", message "<n>:<body>;", footer "F<n>" (the footer's number is 0),
// index header "I" and index line "<n>".
class OutputFilesTest : public ::testing::Test {
 protected:
  // Item 0 is the body and item 1 the posting date. devidecnt 2 and devidefilesize 1 (1 KB) take
  // effect only in tests that turn splitting on.
  OutputFilesTest() {
    form.outfile = dir.dir() + u"topic.html";
    form.output.mark = u"html";
    form.devidecnt = u"2";
    form.devidefilesize = u"1";
    form.topictofilename = false;
    ItemRule body;
    body.name = u"本文";
    body.attr = u"<@BODY>";
    ItemRule date;
    date.name = u"投稿年月日";
    date.attr = u"<@DATE>";
    run.board.items = {body, date};
    run.board.body_item = 0;
    run.board.postdate_item = 1;
    run.output.html1 = u"H";
    run.output.html2 = u"<@SYS_MSG_NUM>:<@BODY>;";
    run.output.html3 = u"F<@SYS_MSG_NUM>";
    run.output.html1_idx = u"I";
    run.output.html2_idx = u"<@SYS_MSG_NUM>";
    run.item_values = {u"", u""};
  }

  // One message through the output steps as the run calls them; false when a step fails.
  bool Write(long long msg_no, std::u16string body, std::u16string date = u"") {
    run.msg_no = msg_no;
    run.item_values = {std::move(body), std::move(date)};
    run.all_items_empty = run.item_values[0].empty() && run.item_values[1].empty();
    const bool first = msg_no == run.from_no;
    OutputDecision split = SplitDecision(run, form, dialogs, first);
    if (split.step != OutputStep::Continue || !split.condition.ok()) return false;
    return SwitchFile(run, form, first).ok() && WriteMessage(run, form).ok();
  }
  // A fresh run state with the same definitions.
  void ResetRun() {
    HarvestRunState fresh;
    fresh.board = run.board;
    fresh.output = run.output;
    fresh.item_values = {u"", u""};
    run = std::move(fresh);
  }
  // The next run of the topic continues the series where the history left it.
  void StartRun(long long from) {
    const long long seq = run.file_seq;
    const long long count = run.file_count;
    ResetRun();
    run.file_seq = seq;
    run.file_count = count;
    run.from_no = from;
  }
  std::string Read(std::string_view name) const { return dir.Read(name); }
  bool Exists(std::string_view name) const { return std::filesystem::exists(dir.path() / name); }

  TempDir dir;
  MainSettings form;
  HarvestRunState run;
  RecordingDialogs dialogs;
};

TEST_F(OutputFilesTest, SingleFileGetsHeaderMessagesAndFooterSlot) {
  run.from_no = 1;
  ASSERT_TRUE(Write(1, u"one"));
  ASSERT_TRUE(Write(2, u"二"));
  ASSERT_TRUE(WriteFooter(run, form).ok());
  // The footer's message number is 0 and the non-ASCII message is Shift JIS-encoded.
  EXPECT_EQ(Read("topic.html"), "H1:one;" + EncodeSjis(u"2:二;") + Slot("F0"));
  EXPECT_EQ(run.current_file, form.outfile);
}

TEST_F(OutputFilesTest, LaterRunBlanksTheSlotAndAppends) {
  dir.Write("topic.html", "H1:one;" + Slot("F0"));
  run.from_no = 2;
  ASSERT_TRUE(Write(2, u"two"));
  ASSERT_TRUE(WriteFooter(run, form).ok());
  // The old slot becomes 200 spaces, the new message follows, and a fresh slot ends the file.
  EXPECT_EQ(Read("topic.html"), "H1:one;" + Spaces(200) + "2:two;" + Slot("F0"));
}

// After entering, the old slot is blanked in place and a new 200-byte slot is appended, so
// entering needs 200 bytes of room. Message "2:t;" needs 4 more (204), and a partial write at 202
// is rolled back. Message 3 never fits.
TEST_F(OutputFilesTest, FileThatCannotGrowKeepsWhatItHeldAndOneSlot) {
  // An earlier run's file; then the disk fills up at different points of this run.
  const std::string before = "H1:one;" + Slot("F0");
  const std::string blanked = "H1:one;" + Spaces(200);
  struct Case {
    const char* name;
    std::uint64_t room;  // bytes the file may still grow by
    bool entered, second_written;
    std::string after_footer;
  };
  const std::vector<Case> cases = {
      {"no room for this run's slot", 0, false, false, before},
      {"room for the slot only", 200, true, false, blanked + Slot("F0")},
      {"a message cut short is taken back", 202, true, false, blanked + Slot("F0")},
      {"one message, not two", 204, true, true, blanked + "2:t;" + Slot("F0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("topic.html", before);
    StartRun(2);
    run.msg_no = 2;
    run.item_values = {u"t", u""};
    run.all_items_empty = false;
    // The third write goes through the fixture helper as a non-first message of the same run.
    bool entered = false, second = false, third = false, closed = false;
    {
      FileSizeLimit limit(before.size() + c.room);
      entered = SwitchFile(run, form, true).ok();
      if (entered) {
        second = WriteMessage(run, form).ok();
        third = Write(3, u"x");
      }
      closed = WriteFooter(run, form).ok();
    }
    EXPECT_TRUE(closed);  // the footer fills the slot in place: it never needs room
    EXPECT_EQ(entered, c.entered);
    EXPECT_EQ(second, c.second_written);
    EXPECT_FALSE(third);
    EXPECT_EQ(Read("topic.html"), c.after_footer);
  }

  // The failure carries the system's text; an index line is written whole or not at all.
  const std::u16string lines = dir.dir() + u"lines.txt";
  ASSERT_TRUE(AppendLine(lines, u"abc").ok());
  RunCondition failed;
  {
    FileSizeLimit limit(7);
    failed = AppendLine(lines, u"defgh");
  }
  EXPECT_EQ(failed.kind, RunCondition::Kind::Failed);
  EXPECT_FALSE(failed.text.empty());
  EXPECT_EQ(Read("lines.txt"), "abc\r\n");
}

// A 150-byte file is shorter than the slot, so nothing is blanked and a new blank slot is
// appended. In a 250-byte file the last 200 bytes are blanked before the new slot. Without a
// footer template the file is left as it was.
TEST_F(OutputFilesTest, SlotIsBlankedOnlyInFilesOfAtLeastTheSlotSize) {
  struct Case {
    std::string before;
    std::u16string footer;
    std::string after_entering;
  };
  const std::string short_file(150, 'm');
  const std::string long_file = std::string(50, 'm') + Slot("old");
  // While the run writes the file it ends in the blank slot kept for this run's footer.
  const std::vector<Case> cases = {
      {short_file, u"F", short_file + Spaces(200)},
      {long_file, u"F", std::string(50, 'm') + Spaces(200) + Spaces(200)},
      {long_file, u"", long_file},  // no footer template: nothing to blank
  };
  for (const auto& c : cases) {
    dir.Write("topic.html", c.before);
    ResetRun();
    run.output.html3 = c.footer;
    run.msg_no = run.from_no = 1;
    ASSERT_TRUE(SwitchFile(run, form, true).ok());
    EXPECT_EQ(Read("topic.html"), c.after_entering);
  }
}

// Three messages at two per file leave sequence 2 holding one message. The next run fills _002
// after its blanked slot and opens _003 for message 5.
TEST_F(OutputFilesTest, CountSplitContinuesAcrossRuns) {
  form.devide = true;
  run.from_no = 1;
  for (long long n = 1; n <= 3; ++n) ASSERT_TRUE(Write(n, U("m" + std::to_string(n))));
  ASSERT_TRUE(WriteFooter(run, form).ok());
  EXPECT_EQ(run.file_seq, 2);
  EXPECT_EQ(run.file_count, 1);

  StartRun(4);
  for (long long n = 4; n <= 5; ++n) ASSERT_TRUE(Write(n, U("m" + std::to_string(n))));
  ASSERT_TRUE(WriteFooter(run, form).ok());

  EXPECT_EQ(Read("topic_001.html"), "H1:m1;2:m2;" + Slot("F0"));
  EXPECT_EQ(Read("topic_002.html"), "H3:m3;" + Spaces(200) + "4:m4;" + Slot("F0"));
  EXPECT_EQ(Read("topic_003.html"), "H5:m5;" + Slot("F0"));
  EXPECT_TRUE(dialogs.shown.empty());  // the continuation appends without asking
}

// A fresh series skips a file that already exists. The foreign _002 stays as it was, and messages
// continue in _003 and _004.
TEST_F(OutputFilesTest, CountSeriesSkipsFilesThatWereAlreadyThere) {
  form.devide = true;
  dir.Write("topic_002.html", "foreign");
  run.from_no = 1;
  for (long long n = 1; n <= 5; ++n) ASSERT_TRUE(Write(n, U("m" + std::to_string(n))));
  ASSERT_TRUE(WriteFooter(run, form).ok());
  EXPECT_EQ(Read("topic_002.html"), "foreign");
  EXPECT_EQ(Read("topic_001.html"), "H1:m1;2:m2;" + Slot("F0"));
  EXPECT_EQ(Read("topic_003.html"), "H3:m3;4:m4;" + Slot("F0"));
  EXPECT_EQ(Read("topic_004.html"), "H5:m5;" + Slot("F0"));
}

// The first message of a run aimed at an existing split file asks with a beep. Answering no ends
// the run before the file is touched.
TEST_F(OutputFilesTest, FirstMessageIntoAnExistingSplitFileAsksWithTopicName) {
  form.devide = true;
  form.topictofilename = true;
  dir.Write("topic_001.html", "old");
  run.from_no = 1;
  run.msg_no = 1;
  dialogs.yes_no_answers = {false};
  OutputDecision decision = SplitDecision(run, form, dialogs, true);
  EXPECT_EQ(decision.step, OutputStep::EndRun);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, u"ファイル（" + dir.dir() +
                                         u"topic_001.html）が既に存在します\r\n"
                                         u"このファイルにデータを追加しますか？");
  EXPECT_EQ(dialogs.beeps, 1);
  EXPECT_EQ(Read("topic_001.html"), "old");
}

// Kind 0 gives year, month and day, and a weekday in parentheses is skipped. Kind 1 gives the year
// followed by an unpadded week number, with a new week starting on Sunday (20012, 200110). Kind 2
// gives year and month, and an empty or unreadable date falls back to 1970.
TEST_F(OutputFilesTest, DateSplitNumbers) {
  struct Case {
    int date_kind;
    std::u16string date;
    long long expected;
  };
  const std::vector<Case> cases = {
      {0, u"2001/02/03 04:05", 20010203},
      {0, u"2001/02/03(土) 04:05", 20010203},
      {1, u"2001/01/07 10:00", 20012},  // a Sunday begins week 2
      {1, u"2001/01/06", 20011},
      {1, u"2001/03/10", 200110},
      {2, u"2001/12/31 23:59", 200112},
      {2, u"", 197001},
      {0, u"不明", 19700101},
  };
  form.devide = true;
  form.devidekind = 1;
  for (const auto& c : cases) {
    form.devidedatekind = c.date_kind;
    run.item_values = {u"", c.date};
    OutputDecision decision = SplitDecision(run, form, dialogs, false);
    EXPECT_TRUE(decision.condition.ok());
    EXPECT_EQ(run.file_seq, c.expected) << std::string(c.date.begin(), c.date.end());
  }
}

// Without a posting-date item, a date split fails with the listed text and the sequence keeps its
// old value.
TEST_F(OutputFilesTest, DateSplitWithoutPostingDateItemFails) {
  form.devide = true;
  form.devidekind = 1;
  run.board.postdate_item = -1;
  run.file_seq = 7;
  OutputDecision decision = SplitDecision(run, form, dialogs, true);
  EXPECT_EQ(decision.condition.kind, RunCondition::Kind::Failed);
  EXPECT_EQ(decision.condition.text,
            u"投稿年月日のアイテムが掲示板設定ファイルにないため日付で分割できません");
  EXPECT_EQ(run.file_seq, 7);
}

// Messages alternate between two date files. Returning to a file blanks its slot and appends, so
// each file ends with one footer, and a later run appends after the blanked slot again.
TEST_F(OutputFilesTest, OutOfOrderDatesLeaveOneFooterPerFile) {
  form.devide = true;
  form.devidekind = 1;
  run.from_no = 1;
  ASSERT_TRUE(Write(1, u"a", u"2001/01/03 10:00"));
  ASSERT_TRUE(Write(2, u"b", u"2001/01/04 10:00"));
  ASSERT_TRUE(Write(3, u"c", u"2001/01/03 11:00"));
  ASSERT_TRUE(Write(4, u"d", u"2001/01/04 11:00"));
  ASSERT_TRUE(WriteFooter(run, form).ok());
  EXPECT_EQ(Read("topic_20010103.html"), "H1:a;" + Spaces(200) + "3:c;" + Slot("F0"));
  EXPECT_EQ(Read("topic_20010104.html"), "H2:b;" + Spaces(200) + "4:d;" + Slot("F0"));

  // A later run appends after the slot, never over a message.
  StartRun(5);
  ASSERT_TRUE(Write(5, u"e", u"2001/01/03 12:00"));
  ASSERT_TRUE(WriteFooter(run, form).ok());
  EXPECT_EQ(Read("topic_20010103.html"),
            "H1:a;" + Spaces(200) + "3:c;" + Spaces(200) + "5:e;" + Slot("F0"));
}

// A 1024-byte existing file is at the limit, not over it, so message 1 still goes there after the
// last 200 bytes are blanked. That leaves 824 'x'. The file then exceeds 1 KB, so message 2 opens
// _0002.
TEST_F(OutputFilesTest, SizeSplitMovesOnOnceTheLimitIsPassed) {
  form.devide = true;
  form.devidekind = 2;  // 1 KB
  run.from_no = 1;
  dir.Write("topic_0001.html", std::string(1024, 'x'));  // at the limit, not over it
  ASSERT_TRUE(Write(1, u"a"));
  EXPECT_EQ(run.file_seq, 1);
  ASSERT_TRUE(Write(2, u"b"));  // the file passed the limit with message 1
  EXPECT_EQ(run.file_seq, 2);
  ASSERT_TRUE(Write(3, u"c"));
  EXPECT_EQ(run.file_seq, 2);
  ASSERT_TRUE(WriteFooter(run, form).ok());
  EXPECT_EQ(Read("topic_0001.html"), std::string(824, 'x') + Spaces(200) + "1:a;" + Slot("F0"));
  EXPECT_EQ(Read("topic_0002.html"), "H2:b;3:c;" + Slot("F0"));
}

// "H1:" + 1020 + ";" is exactly 1024 bytes, so message 2 still fits. Counting the kept slot would
// have moved it on. After message 2 the file is over the limit and message 3 moves.
TEST_F(OutputFilesTest, SizeSplitMeasuresWhatIsWrittenNotTheKeptSlot) {
  form.devide = true;
  form.devidekind = 2;  // 1 KB
  run.from_no = 1;
  const std::u16string body(1020, u'a');  // "H1:" + body + ";": 1024 bytes, not over the limit
  ASSERT_TRUE(Write(1, body));
  ASSERT_TRUE(Write(2, u"b"));
  ASSERT_TRUE(Write(3, u"c"));
  ASSERT_TRUE(WriteFooter(run, form).ok());
  EXPECT_EQ(Read("topic_0001.html"), "H1:" + std::string(1020, 'a') + ";2:b;" + Slot("F0"));
  EXPECT_EQ(Read("topic_0002.html"), "H3:c;" + Slot("F0"));
}

// With nooutblank on, an empty message writes no text and no index line, but the file is still
// entered with its header and slot. With the option off, the empty message writes "3:;".
TEST_F(OutputFilesTest, EmptyMessageWithNoOutBlankStillSwitchesTheFile) {
  form.nooutblank = true;
  form.createtitleindex = true;
  run.from_no = 1;
  ASSERT_TRUE(Write(1, u""));
  EXPECT_EQ(Read("topic.html"), "H" + Spaces(200));  // the slot kept for the footer
  EXPECT_FALSE(Exists("topic_idx.html"));
  ASSERT_TRUE(Write(2, u"b"));
  ASSERT_TRUE(WriteFooter(run, form).ok());
  EXPECT_EQ(Read("topic.html"), "H2:b;" + Slot("F0"));

  form.nooutblank = false;
  StartRun(3);
  ASSERT_TRUE(Write(3, u""));
  EXPECT_EQ(Read("topic.html"), "H2:b;" + Spaces(200) + "3:;" + Spaces(200));
}

// <@SYS_OUT_FILENAME_ORIGIN> gives the bare name of the file the message went to. Each split file
// has its own index, opened with the index header.
TEST_F(OutputFilesTest, TitleIndexLines) {
  form.createtitleindex = true;
  form.devide = true;
  run.output.html2_idx = u"<@SYS_MSG_NUM> <@SYS_OUT_FILENAME_ORIGIN>";
  run.from_no = 1;
  for (long long n = 1; n <= 3; ++n) ASSERT_TRUE(Write(n, u"m"));
  EXPECT_EQ(Read("topic_001_idx.html"), "I1 topic_001.html\r\n2 topic_001.html\r\n");
  EXPECT_EQ(Read("topic_002_idx.html"), "I3 topic_002.html\r\n");
}

// Messages already written are not written again, but repeating WriteMessage repeats the index
// line for message 1. A second switch and a second footer change nothing.
TEST_F(OutputFilesTest, RepeatedStepsWriteOnce) {
  form.devide = true;
  form.createtitleindex = true;
  run.from_no = 1;
  ASSERT_TRUE(Write(1, u"a"));
  ASSERT_TRUE(WriteMessage(run, form).ok());  // a Retry after the index line failed
  ASSERT_TRUE(Write(2, u"b"));
  ASSERT_TRUE(Write(3, u"c"));
  ASSERT_TRUE(SwitchFile(run, form, false).ok());  // a repeated switch
  ASSERT_TRUE(WriteFooter(run, form).ok());
  ASSERT_TRUE(WriteFooter(run, form).ok());  // the run's end after a footer already written
  EXPECT_EQ(Read("topic_001.html"), "H1:a;2:b;" + Slot("F0"));
  EXPECT_EQ(Read("topic_002.html"), "H3:c;" + Slot("F0"));
  EXPECT_EQ(Read("topic_001_idx.html"), "I1\r\n1\r\n2\r\n");  // only the index line repeats
}

// A missing folder yields PathNotFound, and current_file is still set so the run can create the
// folder and retry. The retried switch then works as if nothing had failed. The body is empty,
// hence "1:;".
TEST_F(OutputFilesTest, MissingFolderIsPathNotFound) {
  form.outfile = dir.dir() + u"missing/topic.html";
  run.from_no = run.msg_no = 1;
  RunCondition switched = SwitchFile(run, form, true);
  EXPECT_EQ(switched.kind, RunCondition::Kind::PathNotFound);
  EXPECT_EQ(run.current_file, form.outfile);  // the loop offers to create its folder
  EXPECT_EQ(AppendLine(form.outfile, u"x").kind, RunCondition::Kind::PathNotFound);

  // Retried once the folder exists: the file is entered as if nothing had happened.
  std::filesystem::create_directory(dir.path() / "missing");
  ASSERT_TRUE(SwitchFile(run, form, true).ok());
  ASSERT_TRUE(WriteMessage(run, form).ok());
  EXPECT_EQ(Read("missing/topic.html"), "H1:;" + Spaces(200));
}

// A folder in place of the output file gives Failed with the system's text.
TEST_F(OutputFilesTest, OtherFileErrorsCarryTheSystemText) {
  std::filesystem::create_directory(dir.path() / "topic.html");
  run.from_no = run.msg_no = 1;
  RunCondition switched = SwitchFile(run, form, true);
  EXPECT_EQ(switched.kind, RunCondition::Kind::Failed);
  EXPECT_FALSE(switched.text.empty());
}

// Each line is Shift JIS followed by CRLF, and an empty line adds a bare CRLF.
TEST_F(OutputFilesTest, AppendLineWritesShiftJisWithCrLf) {
  const std::u16string path = dir.dir() + u"lines.txt";
  ASSERT_TRUE(AppendLine(path, u"一行目").ok());
  ASSERT_TRUE(AppendLine(path, u"").ok());
  EXPECT_EQ(Read("lines.txt"), EncodeSjis(u"一行目") + "\r\n\r\n");
}

class TitleAsFileNameTest : public OutputFilesTest {
 protected:
  // Starts from a stamped name inside the temporary folder. TitleAsFileName receives the fake
  // clock.
  TitleAsFileNameTest() {
    form.topictofilename = true;
    form.outfile = dir.dir() + u"20010203-123456.html";
    run.from_no = run.msg_no = 1;
  }
  FakeClock clock;
};

// The title replaces the file name, while the folder and the .html extension stay, and no box is
// shown.
TEST_F(TitleAsFileNameTest, NamesTheOutputAfterTheTopic) {
  run.topic_title = u"Topic one";
  EXPECT_EQ(TitleAsFileName(run, form, dialogs, clock), OutputStep::Continue);
  EXPECT_EQ(form.outfile.substr(0, dir.dir().size()), dir.dir());
  EXPECT_EQ(form.outfile.substr(form.outfile.size() - 5), u".html");
  EXPECT_TRUE(dialogs.shown.empty());
}

// Titles with path pieces, slashes and dots must still produce one plain file inside the folder.
// Each is written through all steps, and written_msg_no is reset so the next title's message 1 is
// written again. Afterwards the folder holds only regular files and nothing reached its parent.
TEST_F(TitleAsFileNameTest, HostileTitlesStayInsideTheOutputFolder) {
  for (const char16_t* title :
       {u"../../escape", u"a/b/c", u"..", u"/etc/passwd", u"\\..\\x", u"sub/"}) {
    form.outfile = dir.dir() + u"x.html";
    run.topic_title = title;
    ASSERT_EQ(TitleAsFileName(run, form, dialogs, clock), OutputStep::Continue);
    ASSERT_EQ(form.outfile.substr(0, dir.dir().size()), dir.dir());
    const std::u16string name = form.outfile.substr(dir.dir().size());
    EXPECT_EQ(name.find(u'/'), std::u16string::npos) << std::string(name.begin(), name.end());
    EXPECT_NE(name, u"..html");  // never only dots before the extension
    ASSERT_TRUE(SwitchFile(run, form, true).ok());
    ASSERT_TRUE(WriteMessage(run, form).ok());
    ASSERT_TRUE(WriteFooter(run, form).ok());
    run.written_msg_no.reset();
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.html"));
}

// Without a title the run ends with an error box, and the output is cut back to the folder.
TEST_F(TitleAsFileNameTest, NoTitleRefusesAndKeepsOnlyTheFolder) {
  EXPECT_EQ(TitleAsFileName(run, form, dialogs, clock), OutputStep::EndRun);
  EXPECT_EQ(form.outfile, dir.dir());
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            u"タイトルが取得できなかったため、ファイル名を設定できませんでした");
}

// The first call names the file, which is then created. The second call asks and is answered no,
// ending the run, and the third asks again and gets yes. With splitting on, this step asks
// nothing, so only two boxes appear in all.
TEST_F(TitleAsFileNameTest, ExistingFileWithoutSplitAsksBeforeAppending) {
  run.topic_title = u"Topic";
  ASSERT_EQ(TitleAsFileName(run, form, dialogs, clock), OutputStep::Continue);
  const std::u16string named = form.outfile;
  // The folder prefix is stripped so that dir.Write receives a relative name.
  dir.Write(std::string(named.begin() + static_cast<long>(dir.dir().size()), named.end()), "old");

  dialogs.yes_no_answers = {false, true};
  EXPECT_EQ(TitleAsFileName(run, form, dialogs, clock), OutputStep::EndRun);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            u"ファイル（" + named + u"）が既に存在します\r\nこのファイルにデータを追加しますか？");
  EXPECT_EQ(TitleAsFileName(run, form, dialogs, clock), OutputStep::Continue);

  form.devide = true;  // with splitting the split decision asks instead
  EXPECT_EQ(TitleAsFileName(run, form, dialogs, clock), OutputStep::Continue);
  EXPECT_EQ(dialogs.Boxes().size(), 2u);
}

// With the option off, the output name is left unchanged.
TEST_F(TitleAsFileNameTest, OffLeavesTheOutputAlone) {
  form.topictofilename = false;
  const std::u16string before = form.outfile;
  EXPECT_EQ(TitleAsFileName(run, form, dialogs, clock), OutputStep::Continue);
  EXPECT_EQ(form.outfile, before);
}

}  // namespace
}  // namespace threadminder::testing
