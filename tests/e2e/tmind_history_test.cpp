// tmind history --set puts a past topic back into tmind.ini; tmind run then goes on with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/section_file.h"
#include "demo_board_process.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "tmind_process.h"

namespace threadminder {
namespace {

using testing::DemoBoardDefinition;
using testing::DemoBoardProcess;
using testing::RunTmind;
using testing::SjisLines;
using testing::TempDir;
using testing::TmindResult;

// Like the checked output type, but the header carries the topic title and each index line has the
// subject after the number.
constexpr char16_t kTextOutput[] =
    u"[basic]\nname=テキスト\nmark=txt\n"
    u"[html1]\nTOPIC <@TITLE><@SYS_CR><@SYS_LF>\n"
    u"[html2]\n<@SYS_MSG_NUM>|<@SUBJECT><@SYS_CR><@SYS_LF>\n"
    u"[html3]\nEND<@SYS_CR><@SYS_LF>\n"
    u"[html1_idx]\nINDEX<@SYS_CR><@SYS_LF>\n"
    u"[html2_idx]\n<@SYS_MSG_NUM> <@SUBJECT>\n";

// Test fixture with a home holding two board definitions that differ only by file name, so the
// history can tell the two topics apart by board file.
class TmindHistory : public ::testing::Test {
 protected:
  TmindHistory() {
    // charchange 0 means EUC-JP pages, which is why Harvest passes "&enc=euc" as --url2.
    home.Write("demo.bbs", SjisLines(DemoBoardDefinition(0)));
    home.Write("other.bbs", SjisLines(DemoBoardDefinition(0)));
    home.Write("text.out", SjisLines(kTextOutput));
    std::filesystem::create_directories(home.path() / "out");
    std::filesystem::create_directories(home.path() / "data");  // not a first start
  }

  TmindResult Tmind(std::vector<std::string> args) {
    // Every call gets --home first, so `args` begins with the command. The default 60-second limit
    // applies.
    args.insert(args.begin(), {"--home", home.path().string()});
    return RunTmind(scratch, args);
  }
  std::vector<std::string> Harvest(const std::string& board_file, const std::string& to,
                                   const std::string& out) const {
    // Each harvest starts at message 1 without splitting, and writes to out/<out>. `board` must
    // already be started.
    return {"run",
            "--board",
            board_file,
            "--type",
            "text.out",
            "--url1",
            board->MessageUrl1(),
            "--url2",
            "&enc=euc",
            "--proxy",
            "direct",
            "--from",
            "1",
            "--to",
            to,
            "--split",
            "off",
            "--no-topic-name",
            "--out",
            OutPath(out)};
  }
  std::string OutPath(const std::string& name) const {
    return (home.path() / "out" / name).string();
  }
  std::u16string Setting(std::u16string_view key) const {
    return ReadKey(FromUtf8((home.path() / "tmind.ini").string()), u"main", key, u"(missing)");
  }
  // The number `tmind history` gives the entry writing `out`, or "" when it is not listed.
  std::string ListedNumber(const std::string& listing, const std::string& out) const {
    // Listing lines are expected as "<number>\t...\t<full output path>"; the text before the first
    // tab is the number.
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      // Matching the tab plus the full path keeps "topic.txt" from matching a longer name that
      // ends the same way.
      if (line.ends_with("\t" + OutPath(out))) return line.substr(0, line.find('\t'));
    }
    return "";
  }

  TempDir home;
  TempDir scratch;
  std::unique_ptr<DemoBoardProcess> board;
};

TEST_F(TmindHistory, SetThenRunContinuesTheTopicFromTheNextMessage) {
  board = std::make_unique<DemoBoardProcess>(std::vector<std::string>{});
  ASSERT_TRUE(board->ok()) << board->error();
  // Messages 1 to 5 go into topic.txt, which must end with the 200-byte footer slot.
  const TmindResult first = Tmind(Harvest("demo.bbs", "5", "topic.txt"));
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string before = home.Read("out/topic.txt");
  ASSERT_TRUE(before.ends_with("END\r\n" + std::string(195, ' ')));
  // Another topic leaves tmind.ini pointing elsewhere.
  const TmindResult other = Tmind(Harvest("other.bbs", "2", "other.txt"));
  ASSERT_EQ(other.status, 0) << other.err;
  // After fetching 1 to 2, tmind.ini points at message 3 of the other topic.
  EXPECT_EQ(Setting(u"from"), u"3");
  EXPECT_EQ(Setting(u"bbs_file"), u"other.bbs");

  const TmindResult listing = Tmind({"history"});
  ASSERT_EQ(listing.status, 0) << listing.err;
  const std::string number = ListedNumber(listing.out, "topic.txt");
  ASSERT_FALSE(number.empty()) << listing.out;
  const TmindResult set = Tmind({"history", "--set", number});
  ASSERT_EQ(set.status, 0) << set.err;
  // --set gives back the entry for topic.txt, whose last message was 5, so both from and to become
  // 6.
  EXPECT_EQ(Setting(u"from"), u"6");
  EXPECT_EQ(Setting(u"to"), u"6");
  EXPECT_EQ(Setting(u"bbs_file"), u"demo.bbs");
  EXPECT_EQ(Setting(u"outfile"), FromUtf8(OutPath("topic.txt")));

  // No field options: everything comes from tmind.ini. --yes appends to the existing file.
  const TmindResult resumed = Tmind({"run", "--yes"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  // Each count of 1 means one fetch in all, so the resumed run fetched 6 only; mid.7 stays at -1
  // because the run stops at to=6.
  EXPECT_EQ(board->StatNumber("mid.5"), 1);  // nothing fetched twice
  EXPECT_EQ(board->StatNumber("mid.6"), 1);
  EXPECT_EQ(board->StatNumber("mid.7"), -1);
  // Message 6 follows the blanked footer slot of the first run.
  const std::string grown = home.Read("out/topic.txt");
  // `kept` ends where the first run's footer slot began. For example a 300-byte file keeps bytes 0
  // to 99, bytes 100 to 299 become spaces, and "6|" starts at byte 300.
  const std::size_t kept = before.size() - 200;
  ASSERT_GT(grown.size(), before.size());
  EXPECT_EQ(grown.substr(0, kept), before.substr(0, kept));
  EXPECT_EQ(grown.substr(kept, 200), std::string(200, ' '));
  EXPECT_EQ(grown.substr(before.size(), 2), "6|");
  EXPECT_EQ(grown.find("7|", before.size()), std::string::npos);
  EXPECT_TRUE(grown.ends_with("END\r\n" + std::string(195, ' ')));

  // The same entry went on: one entry per topic still, its last message now 6.
  const TmindResult after = Tmind({"history"});
  // Two newline-ended lines, one per topic, so the resumed run did not add an entry.
  EXPECT_EQ(std::count(after.out.begin(), after.out.end(), '\n'), 2) << after.out;
  const TmindResult detail = Tmind({"history", "--detail", ListedNumber(after.out, "topic.txt")});
  // The detail lists 6 to 6 as the last fetched range, and from moves on to 7.
  EXPECT_NE(detail.out.find("前回取得MSG番号 : 6～6\n"), std::string::npos) << detail.out;
  EXPECT_EQ(Setting(u"from"), u"7");
}

}  // namespace
}  // namespace threadminder
