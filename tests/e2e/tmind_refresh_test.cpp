// Followed topics: tmind refresh continues each one to its newest message with its own settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_dir.h"
#include "demo_board_process.h"
#include "support/temp_dir.h"
#include "tmind_process.h"

namespace threadminder {
namespace {

using testing::DemoBoardProcess;
using testing::RunTmind;
using testing::TempDir;
using testing::TmindResult;

class TmindRefresh : public ::testing::Test {
 protected:
  TmindRefresh() {
    CopyBundledDefinitions(FindBundledDefsDir(), home.dir());
    std::filesystem::copy_file(home.path() / "demo_board.bbs", home.path() / "other.bbs");
    std::filesystem::create_directories(home.path() / "out");
    std::filesystem::create_directories(home.path() / "data");  // not a first start
  }

  TmindResult Tmind(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home.path().string()});
    return RunTmind(scratch, args);
  }
  std::string OutPath(const std::string& name) const {
    return (home.path() / "out" / name).string();
  }
  // One run of a topic into out/NAME (a text file, not split).
  TmindResult Harvest(const DemoBoardProcess& board, const std::string& bbs,
                      const std::string& name, const std::vector<std::string>& range) {
    std::vector<std::string> args = {"run",     "--yes",    "--board",    bbs,
                                     "--type",  "text.out", "--url1",     board.MessageUrl1(),
                                     "--url2",  "",         "--out",      OutPath(name),
                                     "--split", "off",      "--no-index", "--no-topic-name",
                                     "--from",  "1"};
    args.insert(args.end(), range.begin(), range.end());
    return Tmind(args);
  }
  std::string Number(const std::string& listing, const std::string& name) const {
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
      if (line.ends_with("\t" + OutPath(name))) return line.substr(0, line.find('\t'));
    return "";
  }

  TempDir home;
  TempDir scratch;
};

TEST_F(TmindRefresh, ContinuesOnlyTheTopicsWithNewMessages) {
  DemoBoardProcess grown({"--messages", "20"});
  DemoBoardProcess still({"--messages", "8"});
  ASSERT_TRUE(grown.ok() && still.ok()) << grown.error() << still.error();

  // The grown topic was last fetched up to 15; the others up to their newest.
  ASSERT_EQ(Harvest(grown, "demo_board.bbs", "grown.txt", {"--to", "15"}).status, 0);
  ASSERT_EQ(Harvest(still, "demo_board.bbs", "still.txt", {"--newest"}).status, 0);
  ASSERT_EQ(Harvest(still, "other.bbs", "gone.txt", {"--newest"}).status, 0);
  const std::string still_before = home.Read("out/still.txt");

  const TmindResult listing = Tmind({"history"});
  for (const char* name : {"grown.txt", "still.txt", "gone.txt"}) {
    const std::string number = Number(listing.out, name);
    ASSERT_FALSE(number.empty()) << listing.out;
    ASSERT_EQ(Tmind({"history", "--follow", number}).status, 0) << name;
  }
  std::filesystem::remove(home.path() / "other.bbs");

  const TmindResult refresh = Tmind({"refresh"});
  EXPECT_EQ(refresh.status, 3) << refresh.err;  // one topic could not be continued
  EXPECT_NE(refresh.out.find("新着5件"), std::string::npos) << refresh.out;
  EXPECT_NE(refresh.out.find("新しいメッセージはありません"), std::string::npos) << refresh.out;
  EXPECT_NE(refresh.out.find("other.bbs が見つかりません"), std::string::npos) << refresh.out;
  EXPECT_EQ(home.Read("out/still.txt"), still_before);

  // The grown topic now equals one long run of the same messages.
  ASSERT_EQ(Harvest(grown, "demo_board.bbs", "long.txt", {"--to", "20"}).status, 0);
  EXPECT_EQ(home.Read("out/grown.txt"), home.Read("out/long.txt"));

  // A second refresh finds nothing new anywhere it can look.
  const TmindResult again = Tmind({"refresh", Number(Tmind({"history"}).out, "grown.txt")});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("新しいメッセージはありません"), std::string::npos) << again.out;
  EXPECT_EQ(home.Read("out/grown.txt"), home.Read("out/long.txt"));
}

}  // namespace
}  // namespace threadminder
