// A run has the home folder to itself, and its ending saves record.dat and tmind.ini or tells
// the user which file failed and why; until both are saved the journal stays, and the next
// start brings them up to date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/section_file.h"
#include "harvest/run_recovery.h"
#include "run_fixture.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

using namespace testing;
namespace fs = std::filesystem;

using RunSavesTest = RunFixture;

// A run of messages 1 to 3 that ends normally leaves from at 4, one past the last message, records
// the output path in tmind.ini and removes the journal; record.dat comes out at 26 lines, the
// count the failing-save test below also expects after recovery.
TEST_F(RunSavesTest, ANormalEndingSavesBothFilesAndRemovesTheJournal) {
  ServeRange(1, 3);
  RunSummary summary = Run();
  EXPECT_EQ(summary.result, RunResult::Completed);
  EXPECT_TRUE(summary.saved);
  EXPECT_FALSE(fs::exists(dir.path() / "tmind.journal"));
  EXPECT_EQ(ReadKey(dir.dir() + u"tmind.ini", u"main", u"from", u""), u"4");
  EXPECT_EQ(ReadKey(dir.dir() + u"tmind.ini", u"main", u"outfile", u""), OutDir() + u"log.txt");
  EXPECT_EQ(RecordLines().size(), 26u);
}

TEST_F(RunSavesTest, ARunWhileAnotherHoldsTheHomeIsRefusedAtOnce) {
  // The test takes the exclusive lock on tmind.lock itself, non-blocking, and holds it until after
  // the run, so the run finds the home folder held by another process.
  const int other = ::open((dir.path() / "tmind.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ServeRange(1, 3);
  RunSummary summary = Run();
  ::close(other);
  EXPECT_EQ(summary.result, RunResult::Refused);
  EXPECT_EQ(summary.home, HomeLock::State::InUse);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{
                         u"このフォルダでは別の取得が実行中のため開始できません\r\n" + dir.dir()});
  // Refusal comes before any fetch or write: no request went out, and the output folder,
  // record.dat and tmind.ini stay as they were.
  EXPECT_TRUE(fetcher.requests.empty());
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
  EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));
  EXPECT_FALSE(fs::exists(dir.path() / "tmind.ini"));
}

TEST_F(RunSavesTest, ASaveThatFailsIsReportedAndTheNextStartRecovers) {
  const std::u16string journal = dir.dir() + u"tmind.journal";
  // Each case makes one save fail in its own way. A record path below a regular file fails with
  // ENOTDIR, and a folder where tmind.ini belongs fails with EISDIR; the expected box ends with
  // the system text for that errno.
  struct Case {
    const char* name;
    std::u16string history_path;
    std::u16string box;
  } cases[] = {
      {"record.dat below a file", dir.dir() + u"blocker/record.dat",
       u"履歴ファイルを保存できませんでした\r\n" + dir.dir() + u"blocker/record.dat\r\n" +
           FromUtf8(std::strerror(ENOTDIR))},
      {"tmind.ini a folder", dir.dir() + u"record.dat",
       u"設定ファイルを保存できませんでした\r\n" + dir.dir() + u"tmind.ini\r\n" +
           FromUtf8(std::strerror(EISDIR))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path() / "out");
    fs::create_directories(dir.path() / "out");
    fs::remove(dir.path() / "record.dat");
    // The call is remove_all because an earlier case may have left tmind.ini as a folder; each
    // case starts with an empty output folder and no saved files.
    fs::remove_all(dir.path() / "tmind.ini");
    history.Clear();
    dialogs.shown.clear();
    if (c.history_path.starts_with(dir.dir() + u"blocker")) {
      dir.Write("blocker", "a file, so nothing can be saved below it");
    } else {
      fs::create_directories(dir.path() / "tmind.ini/in_the_way");
    }
    where.history_path = c.history_path;
    form.from = u"1";
    form.to = u"3";
    ServeRange(1, 3);

    RunSummary summary = Run();
    // The fetch itself completes, so result and saved differ: the run reports Completed with saved
    // false, shows an error box and keeps the journal.
    EXPECT_EQ(summary.result, RunResult::Completed);
    EXPECT_FALSE(summary.saved);
    std::vector<std::u16string> texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.box), texts.end());
    EXPECT_EQ(dialogs.Boxes().back().icon, DialogIcon::Error);
    EXPECT_TRUE(fs::exists(ToPath(journal)));

    // Until the next start has recovered, no run goes on from stale history.
    dialogs.shown.clear();
    // While the journal is there, a second run is refused before fetching, so message 1 keeps the
    // single request of the first run.
    RunSummary refused = Run();
    EXPECT_EQ(refused.result, RunResult::Refused);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(Texts(),
              std::vector<std::u16string>{u"前回の取得の復元が済んでいないため実行できません\r\n"
                                          u"プログラムを起動し直してください\r\n" +
                                          journal});
    EXPECT_EQ(fetcher.RequestsOf(Url(1)), 1);

    // With the obstacles gone, recovery saves both files from the journal and then removes it.
    fs::remove(dir.path() / "blocker");
    fs::remove_all(dir.path() / "tmind.ini");
    dialogs.shown.clear();
    EXPECT_EQ(RecoverInterruptedRun(MakeAppPaths(dir.dir()), dialogs, clock), Recovery::Recovered);
    EXPECT_FALSE(fs::exists(ToPath(journal)));
    // As the completion left them: from and to both after the last message.
    EXPECT_EQ(ReadKey(dir.dir() + u"tmind.ini", u"main", u"from", u""), u"4");
    EXPECT_EQ(ReadKey(dir.dir() + u"tmind.ini", u"main", u"to", u""), u"4");
    const std::vector<std::string> record = RecordLines();
    ASSERT_EQ(record.size(), 26u);
    EXPECT_EQ(record[1 + 20], "3");  // last_msg_no
    EXPECT_EQ(Out("log.txt"), "H\r\n1:body 1\r\n2:body 2\r\n3:body 3\r\n" + Footer());
    // Requests are cleared so that the next case counts from zero.
    fetcher.requests.clear();
  }
}

TEST_F(RunSavesTest, ARecoveryThatCannotSaveKeepsTheJournal) {
  ServeRange(1, 2);
  form.to = u"2";
  dir.Write("blocker", "");
  where.history_path = dir.dir() + u"blocker/record.dat";
  EXPECT_FALSE(Run().saved);

  AppPaths paths = MakeAppPaths(dir.dir());
  paths.history_path = dir.dir() + u"blocker/record.dat";
  dialogs.shown.clear();
  // Recovery meets the same blocked record path, shows the same error the run showed and returns
  // Failed, leaving the journal for a later start.
  EXPECT_EQ(RecoverInterruptedRun(paths, dialogs, clock), Recovery::Failed);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"履歴ファイルを保存できませんでした\r\n" +
                                                 paths.history_path + u"\r\n" +
                                                 FromUtf8(std::strerror(ENOTDIR))});
  EXPECT_TRUE(fs::exists(dir.path() / "tmind.journal"));
}

}  // namespace
}  // namespace threadminder
