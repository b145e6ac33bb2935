// tmind against a board that misbehaves: answers that ask it to slow down, pages that are gone,
// and answers no honest server gives. Every run ends in bounded time with the run's own message
// and writes nothing outside its output folder.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "robust_home.h"

namespace threadminder {
namespace {

using testing::RobustHome;
using testing::TmindResult;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every file under `root` except those in `skip`, as paths relative to `root`.
std::set<std::string> FilesOutside(const std::filesystem::path& root,
                                   const std::filesystem::path& skip) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().string().starts_with(skip.string())) continue;
    if (!entry.is_directory()) files.insert(entry.path().lexically_relative(root).string());
  }
  return files;
}

std::uintmax_t FolderBytes(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

// `args` with each option of `options` set to its value: replaced where given, else added.
std::vector<std::string> With(std::vector<std::string> args,
                              const std::vector<std::pair<std::string, std::string>>& options) {
  for (const auto& [name, value] : options) {
    auto found = std::find(args.begin(), args.end(), name);
    if (found != args.end() && found + 1 != args.end()) {
      *(found + 1) = value;
    } else {
      args.push_back(name);
      args.push_back(value);
    }
  }
  return args;
}

class HostileServer : public RobustHome {
 protected:
  // The bundled demo board definition with a User-Agent of its own.
  void WriteBoardWithUserAgent(const std::string& agent) {
    std::ifstream in(home.path() / "demo_board.bbs", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string basic = "[basic]\r\n";
    bytes.insert(bytes.find(basic) + basic.size(), "useragent=" + agent + "\r\n");
    home.Write("agent.bbs", bytes);
  }

  // What the home folder holds outside out/ after a plain run: settings, history, lock.
  std::set<std::string> Baseline() {
    TmindResult r = Tmind(RunArgs({"--from", "1", "--to", "1"}, "baseline"));
    EXPECT_EQ(r.status, 0) << r.err;
    return FilesOutside(home.path(), home.path() / "out");
  }
};

TEST_F(HostileServer, BusyAnswersAreWaitedOutAndMissingPagesCounted) {
  StartBoard({"--busy", "2:2", "--busy-status", "429", "--retry-after", "1", "--gone", "4"});
  WriteBoardWithUserAgent("PoliteReader/1.0");
  TmindResult r = Tmind(With(RunArgs({"--from", "1", "--to", "5"}), {{"--board", "agent.bbs"}}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(board->StatNumber("mid.2"), 3);
  EXPECT_EQ(board->StatNumber("mid.4"), 1);
  EXPECT_EQ(board->StatText("last_user_agent"), "PoliteReader/1.0");
  EXPECT_TRUE(Contains(r.err, "msg( 2 ) 取得中 - サーバビジー(HTTP 429) 1秒後に再試行(1/10)"))
      << r.err;
  EXPECT_TRUE(Contains(r.err, "サーバビジー(HTTP 429) 1秒後に再試行(2/10)")) << r.err;
  EXPECT_TRUE(Contains(r.out, "pages not found: 1 (HTTP 404/410)\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "busy answers waited out: 2 (HTTP 429/503)\n")) << r.out;
  const auto out = testing::ReadCheckedOutput(home.path() / "out" / "t.txt");
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.numbers, (std::vector<long long>{1, 2, 3, 4, 5}));

  // Without a useragent key the program's own name goes out again.
  TmindResult plain = Tmind(RunArgs({"--from", "6", "--to", "6"}, "plain"));
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(board->StatText("last_user_agent").starts_with("Threadminder/"));
}

TEST_F(HostileServer, ARetryAfterDateIsWaitedAndCtrlCEndsALongWait) {
  StartBoard({"--busy", "2:1", "--busy", "3:5", "--retry-after", "date:2"});
  TmindResult dated = Tmind(RunArgs({"--from", "1", "--to", "2"}));
  EXPECT_EQ(dated.status, 0) << dated.err;
  EXPECT_EQ(board->StatNumber("mid.2"), 2);
  EXPECT_TRUE(Contains(dated.err, "サーバビジー(HTTP 503)")) << dated.err;

  // A wait of up to 300 s: Ctrl-C ends the run within the test's 60 s limit.
  StartBoard({"--busy", "2:5", "--retry-after", "300"});
  bool sent = false;
  TmindResult cancelled = Tmind(RunArgs({"--from", "1", "--to", "3"}, "cancel"), [&](pid_t pid) {
    if (!sent && board->StatNumber("mid.2") >= 1) {
      ::kill(pid, SIGINT);
      sent = true;
    }
  });
  ASSERT_TRUE(sent);
  EXPECT_EQ(cancelled.status, 3) << cancelled.err;
  EXPECT_EQ(board->StatNumber("mid.2"), 1);
  EXPECT_TRUE(Contains(cancelled.err, "300秒後に再試行(1/10)")) << cancelled.err;
  EXPECT_TRUE(Contains(cancelled.err, "処理を中断します。MSG:1まで処理しました。"))
      << cancelled.err;
}

// Failed requests go to the error dialog with the client's own text; --no answers 中止.
TEST_F(HostileServer, BrokenAnswersEndInTheErrorDialog) {
  const std::set<std::string> baseline = [&] {
    StartBoard({});
    return Baseline();
  }();
  struct Case {
    const char* hostile;
    std::vector<std::pair<std::string, std::string>> options;
    const char* message;
  } cases[] = {
      {"reset", {}, "transfer closed"},
      {"redirect-loop", {}, "redirects"},
      {"redirect-file", {}, "file"},
      {"huge-headers", {}, "header"},
      {"no-answer",
       {{"--timeout", "1"}, {"--retry", "1"}},
       "サーバからの応答がタイムアウトしました"},
      {"trickle", {{"--timeout", "2"}, {"--retry", "0"}}, "サーバからの応答がタイムアウトしました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostile);
    StartBoard({"--hostile", std::string(c.hostile) + ":2"});
    std::vector<std::pair<std::string, std::string>> options = {{"--error", "ask"}};
    options.insert(options.end(), c.options.begin(), c.options.end());
    TmindResult r = Tmind(With(RunArgs({"--no", "--from", "1", "--to", "3"}, c.hostile), options));
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_TRUE(Contains(r.err, "  -> 中止 (--no)")) << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    const auto out =
        testing::ReadCheckedOutput(home.path() / "out" / (std::string(c.hostile) + ".txt"));
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.numbers, std::vector<long long>{1});
    EXPECT_EQ(FilesOutside(home.path(), home.path() / "out"), baseline);
  }
  // Nothing of the local file the redirect named came into the output.
  for (const auto& entry : std::filesystem::directory_iterator(home.path() / "out")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(Contains(bytes, "root:")) << entry.path();
  }
}

// Bodies without end or inflating far beyond the limit are cut at the limit (the decoded size
// counts), found unusable and asked again after the pause.
TEST_F(HostileServer, EndlessAndInflatingBodiesAreCutAndAskedAgain) {
  const std::set<std::string> baseline = [&] {
    StartBoard({});
    return Baseline();
  }();
  for (const char* hostile : {"endless-chunks", "gzip-bomb"}) {
    SCOPED_TRACE(hostile);
    StartBoard({"--hostile", std::string(hostile) + ":2:1"});
    TmindResult r = Tmind(RunArgs({"--from", "1", "--to", "3"}, hostile));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(board->StatNumber("mid.2"), 2);
    EXPECT_TRUE(Contains(r.err, "msg( 2 ) 取得中 - 原因不明のエラーにより再試行(1/10)")) << r.err;
    const auto out =
        testing::ReadCheckedOutput(home.path() / "out" / (std::string(hostile) + ".txt"));
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.numbers, (std::vector<long long>{1, 2, 3}));
    EXPECT_EQ(FilesOutside(home.path(), home.path() / "out"), baseline);
  }
  EXPECT_LT(FolderBytes(home.path() / "out"), 100'000u);
}

// A subject holding <@AUTHOR> 1000 times and an author holding <@DATE> 1000 times multiply
// through the item insertion; the expansion bound keeps the message small.
TEST_F(HostileServer, AnAmplifyingPageStaysSmall) {
  std::filesystem::copy_file(std::filesystem::path(TM_SOURCE_DIR) / "defs" / "html.out",
                             home.path() / "html.out");
  StartBoard({"--hostile", "amplify:2"});
  std::vector<std::string> args =
      RunArgs({"--from", "1", "--to", "3", "--type", "html.out", "--out", OutPath("amplify.html")});
  TmindResult r = Tmind(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(FolderBytes(home.path() / "out"), 1'000'000u);
}

}  // namespace
}  // namespace threadminder
