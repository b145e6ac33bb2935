// tmind under signals, file-size limits, failing saves and a second run on the same home: no
// message is lost or written twice, and no failure passes silently.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "robust_home.h"

namespace threadminder {
namespace {

using testing::ReadCheckedOutput;
using testing::RobustHome;
using testing::TmindResult;

std::vector<long long> Range(long long first, long long last) {
  std::vector<long long> numbers(static_cast<std::size_t>(last - first + 1));
  std::iota(numbers.begin(), numbers.end(), first);
  return numbers;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

using TmindRobustness = RobustHome;

TEST_F(TmindRobustness, TermAndHangUpEndTheRunLikeCtrlC) {
  StartBoard({"--slow", "6:3000"});
  const struct {
    int signal_number;
    const char* base;
  } cases[] = {{SIGTERM, "term"}, {SIGHUP, "hup"}};
  long long slow_requests = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    bool sent = false;
    TmindResult r = Tmind(RunArgs({"--from", "1", "--to", "20"}, c.base), [&](pid_t pid) {
      if (!sent && board->StatNumber("mid.6") > slow_requests) {
        ::kill(pid, c.signal_number);
        sent = true;
      }
    });
    ++slow_requests;
    ASSERT_TRUE(sent);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err, "tmind: 処理を中断します。MSG:5まで処理しました。\n")) << r.err;
    const auto out = ReadCheckedOutput(home.path() / "out" / (std::string(c.base) + ".txt"));
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.numbers, Range(1, 5));
    EXPECT_EQ(Setting(u"from"), u"6");
    ASSERT_FALSE(History().empty());
    EXPECT_EQ(History().back()[20], u"5");
    EXPECT_FALSE(JournalLeft());
  }
}

TEST_F(TmindRobustness, ASecondRunOnTheSameHomeIsRefusedAtOnce) {
  StartBoard({"--slow", "3:2000:1"});
  bool tried = false;
  TmindResult second, listed;
  bool journal_while_running = false;
  TmindResult first = Tmind(RunArgs({"--from", "1", "--to", "6"}), [&](pid_t) {
    if (tried || board->StatNumber("mid.3") < 1) return;
    tried = true;
    journal_while_running = JournalLeft();
    testing::TempDir other_scratch;
    second = testing::RunTmind(other_scratch, RunArgs({"--from", "1", "--to", "2"}, "second"));
    // Reading the history meanwhile is fine, and leaves the live run's journal alone.
    listed = testing::RunTmind(other_scratch, HomeArgs("history"));
  });
  ASSERT_TRUE(tried);
  EXPECT_EQ(second.status, 2) << second.err;
  EXPECT_TRUE(Contains(second.err,
                       "tmind: このフォルダでは別の取得が実行中のため開始"
                       "できません\n" +
                           home.path().string() + "/\n"))
      << second.err;
  EXPECT_FALSE(std::filesystem::exists(OutPath("second.txt")));
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_FALSE(Contains(listed.err, "復元")) << listed.err;
  EXPECT_TRUE(journal_while_running);

  EXPECT_EQ(first.status, 0) << first.err;
  const auto out = ReadCheckedOutput(OutPath("t.txt"));
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.numbers, Range(1, 6));
  EXPECT_EQ(Setting(u"from"), u"7");
  EXPECT_FALSE(JournalLeft());
}

// A file-size limit makes writes fail with EFBIG: the run ends through its error handling
// (never killed by SIGXFSZ), and a run without the limit goes on after the last whole message.
TEST_F(TmindRobustness, FileSizeLimitIsAWriteErrorAndNothingIsLost) {
  const std::string prlimit = testing::FindProgram("prlimit");
  if (prlimit.empty()) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  StartBoard({});
  // Below the journal's size, within a few messages, and well into the topic.
  for (long long limit : {1000, 2500, 5000}) {
    SCOPED_TRACE("--fsize=" + std::to_string(limit));
    const std::string base = "limit" + std::to_string(limit);
    TmindResult limited = Tmind(RunArgs({"--no", "--from", "1", "--to", "400", "--index"}, base),
                                {}, {prlimit, "--fsize=" + std::to_string(limit), "--"});
    EXPECT_TRUE(limited.status == 4 || limited.status == 1) << "status " << limited.status << "\n"
                                                            << limited.err;
    if (limited.status == 1) {
      EXPECT_TRUE(JournalLeft());
    }

    TmindResult rest = Tmind(RunArgs({"--yes", "--to", "400", "--index"}, base));
    EXPECT_EQ(rest.status, 0) << rest.err;
    const auto out = ReadCheckedOutput(OutPath(base + ".txt"));
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.numbers, Range(1, 400));
    const auto index = testing::ReadCheckedIndex(OutPath(base + "_idx.txt"));
    EXPECT_EQ(index.error, "");
    EXPECT_EQ(index.numbers, Range(1, 400));
    EXPECT_FALSE(JournalLeft());
  }
}

// record.dat or tmind.ini cannot be saved: the user hears which file and why, tmind exits 1,
// and the next start brings both to where the output is. A folder put in the file's place while
// the run is under way (after the run has loaded the file) stops the save, as root too.
TEST_F(TmindRobustness, ASaveThatFailsIsReportedAndRecoveredAtTheNextStart) {
  StartBoard({"--slow", "5:300"});
  const struct {
    const char* file;
    const char* heading;
  } cases[] = {{"record.dat", "履歴ファイルを保存できませんでした"},
               {"tmind.ini", "設定ファイルを保存できませんでした"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string base = std::string("save_") + c.file;
    const std::filesystem::path blocked = home.path() / c.file;
    bool in_the_way = false;
    TmindResult failed = Tmind(RunArgs({"--from", "1", "--to", "8"}, base), [&](pid_t) {
      if (in_the_way || !JournalLeft()) return;
      std::filesystem::remove(blocked);
      home.Write(std::string(c.file) + "/in_the_way", "");
      in_the_way = true;
    });
    ASSERT_TRUE(in_the_way);
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_TRUE(Contains(failed.err, "tmind: " + std::string(c.heading) + "\n" + blocked.string() +
                                         "\n" + std::strerror(EISDIR) + "\n"))
        << failed.err;
    EXPECT_TRUE(JournalLeft());

    std::filesystem::remove_all(blocked);
    TmindResult recovered = Tmind(HomeArgs("history"));
    EXPECT_EQ(recovered.status, 0) << recovered.err;
    EXPECT_TRUE(Contains(recovered.err, "書き込み済みのメッセージまでを復元しました\n"))
        << recovered.err;
    EXPECT_TRUE(Contains(recovered.err, "次はメッセージ番号9から取得します\n")) << recovered.err;
    EXPECT_FALSE(JournalLeft());
    EXPECT_EQ(Setting(u"from"), u"9");
    EXPECT_EQ(Setting(u"outfile"), FromUtf8(OutPath(base + ".txt")));
    ASSERT_FALSE(History().empty());
    EXPECT_EQ(History().back()[20], u"8");

    // No field options: the run continues the recovered topic.
    TmindResult next = Tmind({"--home", home.path().string(), "run", "--yes", "--to", "12"});
    EXPECT_EQ(next.status, 0) << next.err;
    const auto out = ReadCheckedOutput(OutPath(base + ".txt"));
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.numbers, Range(1, 12));
  }
}

TEST_F(TmindRobustness, AReadOnlyHomeRefusesTheRunWithTheReason) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "as root, permission bits do not stop writes; the failing saves above stand "
                    "in for a home that cannot be written";
  }
  StartBoard({});
  std::filesystem::permissions(home.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  TmindResult r = Tmind(RunArgs({"--from", "1", "--to", "3"}));
  std::filesystem::permissions(home.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(Contains(r.err, "tmind: ロックファイルを作成できませんでした\n" +
                                  home.path().string() + "/tmind.lock\n" + std::strerror(EACCES) +
                                  "\n"))
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(OutPath("t.txt")));
}

}  // namespace
}  // namespace threadminder
