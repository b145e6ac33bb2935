#include "app/network_label.h"

#include <gtest/gtest.h>

#include "text/cp932.h"

namespace threadminder {
namespace {

TEST(NetworkLabelTest, SummarisesProxyTimeoutAndRetry) {
  struct Case {
    int proxy;
    const char16_t *ip, *port, *timeout, *retry;
    const char16_t* expected;
  };
  const Case cases[] = {
      {0, u"", u"8080", u"15", u"100", u"ﾌﾟﾛｷｼ(既定値を使用) ﾀｲﾑｱｳﾄ(15秒) ﾘﾄﾗｲ(100回)"},
      // The address is shown with the named proxy only.
      {0, u"10.0.0.1", u"8080", u"15", u"100", u"ﾌﾟﾛｷｼ(既定値を使用) ﾀｲﾑｱｳﾄ(15秒) ﾘﾄﾗｲ(100回)"},
      {1, u"10.0.0.1", u"8080", u"30", u"0", u"ﾌﾟﾛｷｼ(使用しない) ﾀｲﾑｱｳﾄ(30秒) ﾘﾄﾗｲ(0回)"},
      {2, u"10.0.0.1", u"8080", u"15", u"100",
       u"ﾌﾟﾛｷｼ(使用する10.0.0.1:8080) ﾀｲﾑｱｳﾄ(15秒) ﾘﾄﾗｲ(100回)"},
      {2, u"", u"", u"15", u"100", u"ﾌﾟﾛｷｼ(使用する:) ﾀｲﾑｱｳﾄ(15秒) ﾘﾄﾗｲ(100回)"},
      // Texts are shown as typed; their ranges are checked when a run starts.
      {1, u"", u"", u"0", u"abc", u"ﾌﾟﾛｷｼ(使用しない) ﾀｲﾑｱｳﾄ(0秒) ﾘﾄﾗｲ(abc回)"},
      {1, u"", u"", u"", u"", u"ﾌﾟﾛｷｼ(使用しない) ﾀｲﾑｱｳﾄ(秒) ﾘﾄﾗｲ(回)"},
      // No option selected: no caption.
      {3, u"10.0.0.1", u"8080", u"15", u"100", u"ﾌﾟﾛｷｼ() ﾀｲﾑｱｳﾄ(15秒) ﾘﾄﾗｲ(100回)"},
      {-1, u"10.0.0.1", u"8080", u"15", u"100", u"ﾌﾟﾛｷｼ() ﾀｲﾑｱｳﾄ(15秒) ﾘﾄﾗｲ(100回)"},
  };
  for (const auto& c : cases) {
    MainSettings settings;
    settings.proxy = c.proxy;
    settings.ip = c.ip;
    settings.port = c.port;
    settings.timeout = c.timeout;
    settings.retry = c.retry;
    EXPECT_EQ(NetworkLabel(settings), c.expected) << ToUtf8(c.expected);
  }
}

}  // namespace
}  // namespace threadminder
