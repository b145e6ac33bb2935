// A run that never reached its ending (killed, power cut while the error box was up) is brought
// back at the next start to its last complete message, and the next run goes on from there.
#include "harvest/run_recovery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "core/section_file.h"
#include "file_size_limit.h"
#include "folder_snapshot.h"
#include "run_fixture.h"
#include "text/date_time.h"

namespace threadminder {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Blank slots left by runs that appended are runs of 200 spaces between messages; without them
// a file written in several runs reads as the same file written in one.
std::string WithoutBlankSlots(std::string bytes) {
  const std::string blank(200, ' ');
  for (std::size_t at; (at = bytes.find(blank)) != std::string::npos;) bytes.erase(at, 200);
  return bytes;
}

std::string Line(long long n, std::string_view body) {
  return std::to_string(n) + ":" + std::string(body) + "\r\n";
}

std::map<fs::path, std::string> OutputFiles(const FolderSnapshot& snapshot) {
  std::map<fs::path, std::string> out;
  for (const auto& [name, bytes] : snapshot.files()) {
    if (name.parent_path() == "out") out[name] = WithoutBlankSlots(bytes);
  }
  return out;
}

class RecoveryTest : public RunFixture {
 protected:
  AppPaths Paths() const { return MakeAppPaths(dir.dir()); }
  Recovery Recover() { return RecoverInterruptedRun(Paths(), dialogs, clock); }

  // What a front end does at its next start: recover, then load from and to of tmind.ini (as
  // the killed run found them when it saved none) and record.dat.
  Recovery RestartAndRecover() {
    dialogs.shown.clear();
    const std::u16string started_with = form.to;
    const Recovery recovery = Recover();
    form.from = ReadKey(Paths().settings_path, u"main", u"from", u"1");
    form.to = ReadKey(Paths().settings_path, u"main", u"to", started_with);
    history.Clear();
    history.LoadHistory(Paths().history_path, dialogs, clock);
    return recovery;
  }

  void ForgetEverything() {
    for (const char* name : {"record.dat", "tmind.ini", "tmind.journal"})
      fs::remove(dir.path() / name);
    fs::remove_all(dir.path() / "out");
    fs::create_directories(dir.path() / "out");
    history.Clear();
    dialogs.shown.clear();
    form.from = u"1";
  }

  bool JournalLeft() const { return fs::exists(dir.path() / "tmind.journal"); }
};

std::u16string RecoveredText(long long next) {
  return u"前回の取得が正常に終了していなかったため、書き込み済みのメッセージまでを復元しました\r\n"
         u"Topic\r\n次はメッセージ番号" +
         U16(std::to_string(next)) + u"から取得します";
}

// Killed while message `kill_at` was being fetched, possibly after a half-written message:
// recovery and a second run give the files, the history and the totals of one uninterrupted run.
TEST_F(RecoveryTest, KilledBetweenMessagesGoesOnAfterTheLastWholeMessage) {
  enum class Torn { None, InsideTheSlot, BeyondTheSlot };
  struct Case {
    const char* name;
    int split_count;  // 0: one file
    bool index;
    long long kill_at;
    Torn torn;
    const char* torn_file;
  } cases[] = {
      {"one file, after the first message", 0, false, 2, Torn::None, ""},
      {"one file and index, half a message", 0, true, 5, Torn::InsideTheSlot, "log"},
      {"split at a file boundary, more than a slot", 3, true, 4, Torn::BeyondTheSlot, "log_001"},
      {"split inside the second file", 3, true, 6, Torn::InsideTheSlot, "log_002"},
      {"before anything was written", 0, true, 1, Torn::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetEverything();
    form.to = u"7";
    form.createtitleindex = c.index;
    form.devide = c.split_count > 0;
    form.devidekind = 0;
    form.devidecnt = U16(std::to_string(c.split_count));
    ServeRange(1, 7);
    ASSERT_EQ(Run().result, RunResult::Completed);
    const FolderSnapshot whole = FolderSnapshot::Take(dir.path());
    const HistoryEntry reference = history.Entry(0);

    ForgetEverything();
    form.to = u"7";
    ServeRange(1, 7);
    FolderSnapshot at_kill;
    const MainSettings started = form;
    during_fetch = [&](const std::u16string& url) {
      if (url == Url(c.kill_at)) at_kill = FolderSnapshot::Take(dir.path());
    };
    ASSERT_EQ(Run().result, RunResult::Completed);
    during_fetch = nullptr;
    at_kill.PutBack(dir.path());
    form = started;
    if (c.torn != Torn::None) {
      const fs::path torn = dir.path() / "out" / (std::string(c.torn_file) + ".txt");
      const auto size = fs::file_size(torn);
      std::fstream file(torn, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(c.torn == Torn::InsideTheSlot ? size - 200 : size);
      file << (c.torn == Torn::InsideTheSlot ? "9:bo" : std::string(300, 'x'));
      file.close();
      if (c.index) {
        std::ofstream(dir.path() / "out" / (std::string(c.torn_file) + "_idx.txt"),
                      std::ios::app | std::ios::binary)
            << "9 To";
      }
    }

    const bool anything_written = c.kill_at > 1;
    EXPECT_EQ(RestartAndRecover(), anything_written ? Recovery::Recovered : Recovery::Nothing);
    EXPECT_FALSE(JournalLeft());
    if (anything_written) {
      ASSERT_EQ(Texts(), std::vector<std::u16string>{RecoveredText(c.kill_at)});
      EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Information);
      EXPECT_EQ(form.from, U16(std::to_string(c.kill_at)));
      EXPECT_EQ(history.Entry(0).last_msg_no, U16(std::to_string(c.kill_at - 1)));
    }

    dialogs.yes_no_answers = {true, false};  // append to the file; no result
    ServeRange(c.kill_at, 7);
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(OutputFiles(FolderSnapshot::Take(dir.path())), OutputFiles(whole));
    ASSERT_EQ(history.size(), 1u);
    for (int field : {14, 15, 20, 22}) {
      EXPECT_EQ(HistoryField(history.Entry(0), field), HistoryField(reference, field)) << field;
    }
  }
}

// Dialogs that stand still while the error box is up: the moment a kill or a power cut would
// leave the files in.
class FreezingDialogs : public RecordingDialogs {
 public:
  AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view title, DialogIcon icon,
                                       std::u16string_view text) override {
    if (on_error) on_error();
    return RecordingDialogs::AskAbortRetryIgnore(title, icon, text);
  }
  std::function<void()> on_error;
};

class EnteringRecoveryTest : public RecoveryTest {
 protected:
  RunSummary RunWith(Dialogs& shown) {
    RunHost host{shown, pump, clock, shell, fetcher, [] {}, {}};
    return HarvestRun(form, history, where, host);
  }
};

// Killed after the run entered a file (made it, or blanked the slot of one it appends to) and
// before the message was in it: the file is as it was before, and the message comes again.
TEST_F(EnteringRecoveryTest, AFileBeingEnteredIsPutBackAsItWas) {
  const std::string long_body(6000, 'x');
  struct Case {
    const char* name;
    int split_count;
    const char* entered;  // the file entered for message 3
  } cases[] = {
      {"a new file of a split series", 2, "log_002.txt"},
      {"a finished file a later run appends to", 0, "log.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetEverything();
    form.devide = c.split_count > 0;
    form.devidecnt = U16(std::to_string(c.split_count));
    form.createtitleindex = true;
    form.from = u"1";
    form.to = u"2";
    ServeRange(1, 2);
    dialogs.yes_no_answers = {false};
    ASSERT_EQ(Run().result, RunResult::Completed);
    const FolderSnapshot before = FolderSnapshot::Take(dir.path());

    // Message 3 does not fit under the limit: the error box comes after the file was entered.
    form.from = u"3";
    form.to = u"4";
    ServeRange(3, 4);
    fetcher.Script(Url(3), {Data(Page("Topic", long_body))});
    FreezingDialogs frozen;
    frozen.yes_no_answers = {true};  // append to log.txt
    FolderSnapshot at_kill;
    frozen.on_error = [&] { at_kill = FolderSnapshot::Take(dir.path()); };
    {
      FileSizeLimit limit(4000);
      EXPECT_EQ(RunWith(frozen).result, RunResult::Aborted);
    }
    ASSERT_FALSE(at_kill.files().empty());
    at_kill.PutBack(dir.path());
    ASSERT_TRUE(JournalLeft());
    EXPECT_TRUE(fs::exists(dir.path() / "out" / c.entered));

    EXPECT_EQ(RestartAndRecover(), Recovery::Recovered);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{RecoveredText(3)});
    // Byte for byte the files of the first run: a made file gone, a blanked footer back.
    std::map<fs::path, std::string> out_before;
    for (const auto& [name, bytes] : before.files())
      if (name.parent_path() == "out") out_before[name.filename()] = bytes;
    EXPECT_EQ(FolderSnapshot::Take(dir.path() / "out").files(), out_before);
    EXPECT_EQ(form.from, u"3");

    dialogs.shown.clear();
    dialogs.yes_no_answers = {true, false};
    form.to = u"4";
    fetcher.Script(Url(3), {Data(Page("Topic", "body 3"))});
    ASSERT_EQ(Run().result, RunResult::Completed);
    const std::string rest = Line(3, "body 3") + Line(4, "body 4") + Footer();
    if (c.split_count > 0) {
      EXPECT_EQ(Out("log_002.txt"), "H\r\n" + rest);
    } else {
      EXPECT_EQ(WithoutBlankSlots(Out("log.txt")),
                "H\r\n" + Line(1, "body 1") + Line(2, "body 2") + rest);
    }
  }
}

TEST_F(RecoveryTest, AJournalThatCannotBeUsedIsSetAsideAndNothingChanges) {
  ServeRange(1, 3);
  FolderSnapshot at_kill;
  during_fetch = [&](const std::u16string& url) {
    if (url == Url(3)) at_kill = FolderSnapshot::Take(dir.path());
  };
  ASSERT_EQ(Run().result, RunResult::Completed);
  const std::string journal = [&] {
    at_kill.PutBack(dir.path());
    return dir.Read("tmind.journal");
  }();
  const std::string cut_output = "H\r\n1:bo";
  struct {
    const char* name;
    std::string journal;
    std::string output;  // what is left of out/log.txt
    std::u16string why;
  } cases[] = {
      {"no whole record in it", journal.substr(0, 300), "", u"記録が読み込めません"},
      {"an output shorter than the journal says", journal, cut_output,
       u"ファイルが記録より短くなっています: " + OutDir() + u"log.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir.path() / "record.dat");
    fs::remove(dir.path() / "tmind.ini");
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (entry.path().filename().string().starts_with("tmind.journal.bad-")) fs::remove(entry);
    dir.Write("tmind.journal", c.journal);
    if (!c.output.empty()) dir.Write("out/log.txt", c.output);
    dialogs.shown.clear();
    EXPECT_EQ(Recover(), Recovery::Discarded);
    const std::string aside =
        "tmind.journal.bad-" + ToUtf8(FormatDateTime(clock.Now(), u"yyyymmdd-hhnnss"));
    EXPECT_EQ(dir.Read(aside), c.journal);
    EXPECT_FALSE(JournalLeft());
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Warning);
    EXPECT_EQ(dialogs.Boxes()[0].text, u"前回の取得の記録を使えないため、復元できませんでした\r\n" +
                                           c.why + u"\r\n記録は次の名前で残しました\r\n" +
                                           dir.dir() + U16(aside));
    EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));
    EXPECT_FALSE(fs::exists(dir.path() / "tmind.ini"));
    if (!c.output.empty()) {
      EXPECT_EQ(Out("log.txt"), c.output);
    }
  }
}

TEST_F(RecoveryTest, AJournalOfARunStillGoingIsLeftAlone) {
  dir.Write("tmind.journal", "threadminder-journal 1\r\nlive\r\n");
  const int fd = ::open((dir.path() / "tmind.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Recover(), Recovery::InUse);
  ::close(fd);
  EXPECT_EQ(dir.Read("tmind.journal"), "threadminder-journal 1\r\nlive\r\n");
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(Recover(), Recovery::Discarded);  // once that run is gone
}

}  // namespace
}  // namespace threadminder
