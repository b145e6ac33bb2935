// Newest-message mode on a topic that has nothing new: the page after the last message does not
// exist yet, so the last message's page tells whether the topic is up to date.
#include "harvest/run_fixture.h"

namespace threadminder::testing {
namespace {

class UpToDate : public RunFixture {
 protected:
  // A first run of messages 1..3 in newest mode leaves the history at 3 and from at 4.
  void FirstRun() {
    form.maxmsg = true;
    ServeRange(1, 3, "3");
    ASSERT_EQ(Run().result, RunResult::Completed);
    ASSERT_EQ(form.from, u"4");
    dialogs.shown.clear();
    dialogs.yes_no_answers = {true};  // add to the existing output file
    before_output = Out("log.txt");
    before_history = dir.Read("record.dat");
  }
  std::string before_output, before_history;
};

TEST_F(UpToDate, NothingNewEndsQuietlyAndChangesNothing) {
  FirstRun();
  fetcher.Script(Url(4), {Data("<html>no such message</html>")});
  const RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Completed);
  EXPECT_EQ(summary.messages_handled, 0);
  EXPECT_EQ(form.status, u"新しいメッセージはありません");
  ASSERT_EQ(Texts().size(), 1u);  // only the question whether to add to the output file
  EXPECT_EQ(Out("log.txt"), before_output);
  EXPECT_EQ(dir.Read("record.dat"), before_history);
  EXPECT_EQ(form.from, u"4");
}

TEST_F(UpToDate, OtherwiseTheNewestNumberMessageStopsTheRun) {
  struct Case {
    const char* name;
    std::string last_page;  // the page of message 3 at the second run
  } cases[] = {
      {"the topic grew but page 4 is unreadable", Page("Topic", "body 3", "5")},
      {"the last page has no newest number either", Page("Topic", "body 3")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FirstRun();
    fetcher.Script(Url(4), {Data("<html>no such message</html>")});
    fetcher.Script(Url(3), {Data(c.last_page)});
    EXPECT_EQ(Run().result, RunResult::Stopped);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), u"最大メッセージ数が取得できなかったので処理を中断します");
    EXPECT_EQ(Out("log.txt"), before_output);
    // Start over for the next case.
    std::filesystem::remove(dir.path() / "record.dat");
    std::filesystem::remove(dir.path() / "out" / "log.txt");
    history.Clear();
    form.from = u"1";
    form.to = u"3";
  }
}

// Without a history entry ending right before `from` nothing more is asked.
TEST_F(UpToDate, OnlyAContinuedTopicAsksTheLastPage) {
  FirstRun();
  form.from = u"6";
  fetcher.Script(Url(6), {Data("<html>no such message</html>")});
  EXPECT_EQ(Run().result, RunResult::Stopped);
  EXPECT_EQ(fetcher.RequestsOf(Url(5)), 0);
}

}  // namespace
}  // namespace threadminder::testing
