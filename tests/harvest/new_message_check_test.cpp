// Checking a topic for new messages reads one page and writes nothing.
#include "harvest/new_message_check.h"

#include "harvest/run_fixture.h"

namespace threadminder::testing {
namespace {

// Entry describes a topic whose last handled message is 7. Check runs the new-message check with
// the fixture's folder, form, fetcher and pump.
class NewMessages : public RunFixture {
 protected:
  HistoryEntry Entry(std::u16string bbs_file = u"test.bbs") const {
    HistoryEntry entry;
    entry.url1 = u"http://board.test/read?mid=";
    entry.bbs_file = std::move(bbs_file);
    entry.topic_title = u"Topic";
    entry.last_msg_no = u"7";
    return entry;
  }
  NewMessageCheck Check(const HistoryEntry& entry) {
    return CheckForNewMessages(entry, dir.dir(), form, fetcher, pump);
  }
};

// Each case scripts the answer for message 7's page, and the new count is the page's newest number
// minus 7: 12 gives 5, 7 gives 0. A missing number or a failed request yields no count, and the
// request's text goes into the line.
TEST_F(NewMessages, ReadsTheNewestNumberFromTheLastMessage) {
  struct Case {
    const char* name;
    std::vector<FetchOutcome> answer;
    NewMessageCheck::Outcome outcome;
    long long new_count;
    std::u16string line;
  } cases[] = {
      {"grown",
       {Data(Page("Topic", "body 7", "12"))},
       NewMessageCheck::Outcome::Checked,
       5,
       u"Topic : 新着5件（MSG:12まで）"},
      {"up to date",
       {Data(Page("Topic", "body 7", "7"))},
       NewMessageCheck::Outcome::Checked,
       0,
       u"Topic : 新しいメッセージはありません"},
      {"no number",
       {Data(Page("Topic", "body 7"))},
       NewMessageCheck::Outcome::NoNumber,
       0,
       u"Topic : 確認できませんでした（最大メッセージ数が取得できませんでした）"},
      {"request failed",
       {FetchFailed{u"Connection refused"}},
       NewMessageCheck::Outcome::FetchFailed,
       0,
       u"Topic : 確認できませんでした（Connection refused）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fetcher.Script(Url(7), c.answer);
    const NewMessageCheck check = Check(Entry());
    EXPECT_EQ(check.outcome, c.outcome);
    EXPECT_EQ(check.NewCount(), c.new_count);
    EXPECT_EQ(NewMessageLine(Entry(), check), c.line);
  }
  // One request per case, and the check shows no dialog and writes no record.
  EXPECT_EQ(fetcher.requests.size(), 4u);  // one request per check
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "record.dat"));
}

// When the entry's board definition file is absent the outcome is NoBoard with a reason, and no
// request is made.
TEST_F(NewMessages, AMissingBoardDefinitionIsReportedNotFetched) {
  const NewMessageCheck check = Check(Entry(u"gone.bbs"));
  EXPECT_EQ(check.outcome, NewMessageCheck::Outcome::NoBoard);
  EXPECT_FALSE(check.reason.empty());
  EXPECT_TRUE(fetcher.requests.empty());
}

}  // namespace
}  // namespace threadminder::testing
