// Pages that make an expansion grow beyond measure, and running out of memory within a message:
// the run goes on or ends with its state saved, never exits without saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "harvest/run_errors.h"
#include "harvest/run_fixture.h"

namespace threadminder::testing {
namespace {

const std::u16string kDone = u"処理が完了しました\r\n結果を表示しますか？";

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class AmplifyingPageTest : public RunFixture {};

TEST_F(AmplifyingPageTest, ValuesHoldingEachOthersTagsStayBoundedAndTheRunGoesOn) {
  // Title: 1000 body tags; body: 1000 date tags; date: 1000 newest-number tags. Expanded as
  // designed, one index line would hold a thousand million characters.
  dir.Write("test.out", SjisLines(u"[basic]\nname=Text\nmark=txt\n"
                                  u"[html2]\n<@SYS_MSG_NUM>[<@TITLE>]<@SYS_CR><@SYS_LF>\n"));
  form.to = u"2";
  fetcher.Script(Url(1), {Data("<t>" + Repeat("<@BODY>", 1000) + "</t><b>" +
                               Repeat("<@DATE>", 1000) + "</b><d>" + Repeat("<@MAX>", 1000) +
                               "</d><max>" + std::string(1000, '9') + "</max>")});
  fetcher.Script(Url(2), {Data(Page("Topic", "after"))});
  const RunSummary summary = Run();
  EXPECT_EQ(Texts(), std::vector<std::u16string>{kDone});
  EXPECT_TRUE(summary.saved);
  EXPECT_EQ(Out("log.txt"), "1[]\r\n2[Topic]\r\n");
}

TEST_F(AmplifyingPageTest, OutOfMemoryWithinAMessageEndsTheRunWithItsStateSaved) {
  ServeRange(1, 3);
  during_fetch = [this](const std::u16string& url) {
    if (url == Url(2)) throw std::bad_alloc();
  };
  const RunSummary summary = Run();
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), kOutOfMemoryText);
  EXPECT_EQ(summary.result, RunResult::Aborted);
  EXPECT_TRUE(summary.saved);
  EXPECT_EQ(Out("log.txt"), "H\r\n1:body 1\r\n" + Footer());
  // The next run goes on with message 2.
  const auto lines = RecordLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "2"), lines.end());
}

}  // namespace
}  // namespace threadminder::testing
