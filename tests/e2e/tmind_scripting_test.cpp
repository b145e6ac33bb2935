// tmind as scripts and cron jobs use it: bad options and refused runs leave tmind.ini alone, a
// message URL is enough to start, --append alone continues a topic, and the summary, quiet mode
// and the messages say what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo_board_process.h"
#include "output_check.h"
#include "robust_home.h"
#include "scoped_environment.h"
#include "support/temp_dir.h"
#include "tmind_process.h"

namespace threadminder {
namespace {

using testing::DemoBoardProcess;
using testing::RunTmind;
using testing::TempDir;
using testing::TmindResult;

class TmindScripting : public testing::RobustHome {
 protected:
  // A first run that leaves a tmind.ini and an output file to compare against.
  void FirstRun() {
    StartBoard({"--messages", "40"});
    TmindResult first = Tmind(RunArgs({"--from", "1", "--to", "9"}));
    ASSERT_EQ(first.status, 0) << first.err;
    saved_ini = home.Read("tmind.ini");
    saved_output = home.Read("out/t.txt");
    ASSERT_FALSE(saved_ini.empty());
  }
  std::vector<std::string> Home(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"--home", home.path().string()};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }

  std::string saved_ini, saved_output;
};

// Each value the run would refuse, or that names nothing usable, ends tmind before anything is
// fetched: exit 64, a message naming the option, tmind.ini byte for byte as it was.
TEST_F(TmindScripting, BadOptionValuesLeaveTmindIniAsItWas) {
  FirstRun();
  TempDir elsewhere;
  const std::string outside = elsewhere.Write("x.bbs", "[basic]\r\n").string();
  const long long requests = board->StatNumber("requests");
  struct Case {
    std::vector<std::string> args;
    std::string mention;
  } cases[] = {
      {{"run", "--timeout", "0"}, "tmind: --timeout: "},
      {{"run", "--timeout", "301"}, "tmind: --timeout: "},
      {{"run", "--retry", "1001"}, "tmind: --retry: "},
      {{"run", "--from", "ten"}, "tmind: --from: "},
      {{"run", "--from", "9", "--to", "8"}, "tmind: --to: "},
      {{"run", "--split-count", "0"}, "tmind: --split-count: "},
      {{"run", "--proxy", "127.0.0.1:0"}, "tmind: --proxy: "},
      {{"run", "file:///etc/passwd"}, "tmind: URL: "},
      {{"runn", "--to", "20"}, "tmind: unknown command 'runn'; did you mean 'run'?"},
      {{"run", "--board", "missing.bbs"}, "tmind: --board: no board definition file named"},
      {{"run", "--board", outside}, "tmind: --board: " + outside + " is not in the home folder"},
      {{"run", "--type", "missing.out"}, "tmind: --type: no output type file named"},
  };
  for (const Case& c : cases) {
    TmindResult r = Tmind(Home(c.args));
    EXPECT_EQ(r.status, 64) << c.mention << "\n" << r.err;
    EXPECT_TRUE(r.err.starts_with(c.mention)) << r.err;
    EXPECT_EQ(home.Read("tmind.ini"), saved_ini) << c.mention;
  }
  EXPECT_EQ(board->StatNumber("requests"), requests);
}

// A run that one of its own checks refuses (exit 2) fetches nothing and saves nothing: neither
// the options of its command line nor the corrections the checks made.
TEST_F(TmindScripting, ARefusedRunSavesNothing) {
  FirstRun();
  const long long requests = board->StatNumber("requests");
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"run", "--out", OutPath("a*b.txt"), "--timeout", "20"}, "tmind: 出力ファイル名が不正です"},
      {{"run", "--to", "5", "--split-count", "10"},
       "tmind: 取得メッセージ番号は左より右を大きく設定してください"},
      {{"run", "--no", "--url1", board->MessageUrl1() + "3"}, "  -> いいえ (--no)"},
      {{"run", "--no-append", "--to", "12"}, ""},
      {{"run", "--to", "12"}, "  -> いいえ (no terminal to ask; use --yes or --no)"},
  };
  for (const Case& c : cases) {
    TmindResult r = Tmind(Home(c.args));
    EXPECT_EQ(r.status, 2) << c.said << "\n" << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(home.Read("tmind.ini"), saved_ini) << c.said;
    EXPECT_EQ(home.Read("out/t.txt"), saved_output) << c.said;
  }
  EXPECT_EQ(board->StatNumber("requests"), requests);
}

// A home that never had a topic: the example address is not fetched; tmind says how to give a
// topic. The first start's welcome names the command that fetches the newest definitions, and
// `view` has nothing to show.
TEST(TmindNewHome, SaysThatNoTopicIsSet) {
  TempDir home, scratch;
  TmindResult run = RunTmind(scratch, {"--home", home.path().string(), "run"});
  EXPECT_EQ(run.status, 64) << run.err;
  EXPECT_NE(run.err.find("Threadminderをご利用いただきありがとうございます。"), std::string::npos);
  EXPECT_NE(run.err.find("最新バージョンチェックを行っても解決しないトラブルを見つけた際はサポート"
                         "掲示板へご一報下さい。\nコマンドラインからは tmind update --both "
                         "で最新の定義ファイルを取得できます。\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("tmind: no topic is set in " + home.path().string() + "/tmind.ini"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("tmind run 'https://"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "tmind.ini"));

  TmindResult settings = RunTmind(scratch, {"--home", home.path().string(), "settings"});
  EXPECT_EQ(settings.status, 0) << settings.err;
  EXPECT_NE(settings.out.find("from         1  (default)\n"), std::string::npos) << settings.out;
  EXPECT_NE(settings.out.find("board        demo_board.bbs  (default)\n"), std::string::npos)
      << settings.out;

  TmindResult view = RunTmind(scratch, {"--home", home.path().string(), "view"});
  EXPECT_NE(view.status, 0);
  EXPECT_EQ(view.out, "");
  EXPECT_NE(view.err.find("tmind: ファイルが存在しません\n" + home.path().string() + "/data/"),
            std::string::npos)
      << view.err;
}

// The summary on standard output: deleted messages are written as blank messages (and counted
// as without items), --no-blank leaves them out of the file and of the written count.
TEST_F(TmindScripting, TheSummaryCountsMessagesWithoutItems) {
  StartBoard({"--messages", "20", "--deleted", "3,5,10"});
  struct Step {
    std::vector<std::string> args;
    std::map<std::string, std::string> expected;
  } steps[] = {
      {RunArgs({"--from", "1", "--to", "8"}),
       {{"messages written", "8"},
        {"messages without items", "2 (deleted or missing pages)"},
        {"files written", "1"},
        {"next run starts at", "9"}}},
      {Home({"run", "--to", "12", "--no-blank", "--append"}),
       {{"messages written", "3"},
        {"messages without items", "1 (deleted or missing pages)"},
        {"files written", "1"},
        {"next run starts at", "13"}}},
  };
  for (const Step& step : steps) {
    TmindResult r = Tmind(step.args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> lines;
    for (std::size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      const std::string line = r.out.substr(start, end - start);
      const auto colon = line.find(": ");
      ASSERT_NE(colon, std::string::npos) << r.out;
      lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
    EXPECT_EQ(lines.size(), 5u) << r.out;
    EXPECT_TRUE(lines.contains("elapsed")) << r.out;
    for (const auto& [name, value] : step.expected) EXPECT_EQ(lines[name], value) << name;
  }
  const testing::CheckedFile file = testing::ReadCheckedOutput(home.path() / "out" / "t.txt");
  ASSERT_EQ(file.error, "");
  EXPECT_EQ(file.numbers, (std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}));
}

// -q: nothing but errors. A clean run is silent; the page to read is still printed when asked
// for; a refused run says why.
TEST_F(TmindScripting, QuietPrintsNothingButErrors) {
  StartBoard({});
  TmindResult clean = Tmind(RunArgs({"-q", "--from", "1", "--to", "3"}));
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.err, "");

  TmindResult view = Tmind(Home({"-q", "run", "--to", "5", "--append", "--view"}));
  EXPECT_EQ(view.status, 0) << view.err;
  EXPECT_EQ(view.out, OutPath("t.txt") + "\n");
  EXPECT_EQ(view.err, "");

  TmindResult refused = Tmind(Home({"run", "--quiet", "--out", OutPath("a|b.txt")}));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "tmind: 出力ファイル名が不正です\n|が含まれています\n");
}

// `tmind settings` shows what the next run starts from; --reset asks first, then writes every
// default.
TEST_F(TmindScripting, SettingsShowsWhatTheNextRunUsesAndResetsToTheDefaults) {
  FirstRun();
  TmindResult shown = Tmind(Home({"settings"}));
  EXPECT_EQ(shown.status, 0) << shown.err;
  for (const std::string& line : std::vector<std::string>{
           "home         " + home.path().string() + "/\n", "from         10\n",
           "newest       off\n", "board        demo_board.bbs\n", "type         check.out\n",
           "out          " + OutPath("t.txt") + "\n", "proxy        direct\n",
           "error        ignore\n", "split-count  1000\n"}) {
    EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;
  }

  TmindResult asked = Tmind(Home({"settings", "--reset"}));
  EXPECT_EQ(asked.status, 3);
  EXPECT_EQ(home.Read("tmind.ini"), saved_ini);

  TmindResult reset = Tmind(Home({"settings", "--reset", "--yes"}));
  EXPECT_EQ(reset.status, 0) << reset.err;
  TmindResult after = Tmind(Home({"settings"}));
  for (const std::string& line :
       std::vector<std::string>{"from         1\n", "newest       on\n",
                                "out          " + home.path().string() + "/data/\n",
                                "proxy        system\n", "timeout      15\n"}) {
    EXPECT_NE(after.out.find(line), std::string::npos) << line << after.out;
  }
  EXPECT_EQ(Setting(u"bbs_file"), u"");
}

// What runs at a terminal-less cron job: the message URL once, then only --append. Three runs
// over a topic that grows between them write the same file as one run over the whole topic
// (apart from any blank footer slots that appending leaves).
TEST(TmindMessageUrl, ThreeRunsWithOnlyAppendWriteWhatOneRunWrites) {
  testing::ScopedProxyEnvironment no_proxy;  // the default is the system's proxy settings
  DemoBoardProcess board({"--messages", "4", "--grow-every", "10", "--grow-max", "12"});
  ASSERT_TRUE(board.ok()) << board.error();
  const std::string url = board.MessageUrl1() + "25";  // the number in it is not kept
  TempDir three, one, scratch;
  auto grow_to = [&](long long requests) {
    while (board.StatNumber("requests") < requests) {
      ASSERT_NE(testing::RawHttpGet(board.port(), "/board/read?topic=demo&mid=1"), "");
    }
  };
  auto tmind = [&](const TempDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home.path().string()});
    TmindResult r = RunTmind(scratch, args);
    EXPECT_FALSE(r.timed_out);
    return r;
  };

  const std::string expected_next[] = {"5", "9", "13"};
  for (int run = 0; run < 3; ++run) {
    if (run > 0) grow_to(run * 40);
    TmindResult r = run == 0 ? tmind(three, {"run", url}) : tmind(three, {"run", "--append"});
    ASSERT_EQ(r.status, 0) << run << "\n" << r.err;
    EXPECT_NE(r.out.find("next run starts at: " + expected_next[run] + "\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.err.find("追加しますか"), std::string::npos) << r.err;
  }
  TmindResult whole = tmind(one, {"run", url});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_NE(whole.out.find("messages written: 12\n"), std::string::npos) << whole.out;

  auto files = [](const TempDir& home) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(home.path() / "data")) {
      found[entry.path().filename().string()] =
          home.Read("data/" + entry.path().filename().string());
    }
    return found;
  };
  const std::map<std::string, std::string> appended = files(three);
  const std::map<std::string, std::string> single = files(one);
  ASSERT_EQ(appended.size(), 1u);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(appended.begin()->first, single.begin()->first);
  // An output type with a footer leaves its slot blank (200 spaces) where a later run appended;
  // apart from those the bytes are the same.
  auto without_blank_slots = [](std::string text) {
    const std::string blank_slot(200, ' ');
    for (std::size_t at; (at = text.find(blank_slot)) != std::string::npos;) {
      text.erase(at, blank_slot.size());
    }
    return text;
  };
  EXPECT_EQ(without_blank_slots(appended.begin()->second),
            without_blank_slots(single.begin()->second));
}

}  // namespace
}  // namespace threadminder
