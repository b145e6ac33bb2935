/*
 * Drives DownloadSelectedUpdates through UpdateFixture. The fixture gives a temporary home folder,
 * a fetcher that answers from per-file queues, a pump that counts its pauses and calls on_pump,
 * and recorded dialogs. The tests check that received bytes are written unchanged and that an old
 * file is backed up first and keeps its name until the new one replaces it. They also check that a
 * failing step, or a download that is no definition, keeps the old file. Request failures are
 * retried only when the user chooses Retry, and only offered, selected, plain names are fetched.
 */
#include "update/download_updates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "update/version_file.h"
#include "update_fixture.h"

namespace threadminder {
namespace {

using testing::BoardFile;
using testing::Data;
using testing::Failed;
using testing::OutputFile;
using testing::RecordingDialogs;
using testing::Sjis;
using testing::TimedOut;
using testing::UpdateFixture;

constexpr char16_t kDone[] = u"処理が完了しました";

// Bytes that do not survive decoding and encoding again (undefined in code page 932), and a line
// ended by a lone LF: a download must keep both.
const std::string kRawBoard = "; \xFD\xFE\xFF\n" + BoardFile(5);

// Every entry made here is already ticked, so a test only sets state to decide whether
// DownloadSelectedUpdates acts on it.
UpdateEntry Offered(std::u16string file, UpdateState state) {
  UpdateEntry entry;
  entry.file = std::move(file);
  entry.kind = UpdateKindOf(entry.file);
  entry.note = u"n";
  entry.version = 5;
  entry.state = state;
  entry.selected = true;
  return entry;
}

TEST(DownloadSelectedUpdates, WritesTheBytesAsReceivedAfterBackingUpTheOldFile) {
  struct {
    const char* why;
    bool old_file, old_backup;
    std::vector<std::u16string> statuses;
    int pauses;
  } cases[] = {
      {"new file: no backup", false, false, {u"a.bbsダウンロード", u"a.bbs更新"}, 1},
      {"update",
       true,
       false,
       {u"a.bbsダウンロード", u"a.bbsバックアップファイル作成", u"a.bbs更新"},
       2},
      {"update replacing an old backup",
       true,
       true,
       {u"a.bbsダウンロード", u"a.bbsバックアップファイル作成", u"a.bbs更新"},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    UpdateFixture f;
    // With a time-out setting of 20, the fetcher must be given 20 + 60 = 80 seconds.
    f.form.timeout = u"20";
    const std::string old_bytes = BoardFile(1, u"古い板");
    if (c.old_file) f.home.Write("a.bbs", old_bytes);
    if (c.old_backup) f.home.Write("a.bbs.bak", "very old");
    f.Site(u"a.bbs", {Data(kRawBoard)});
    // The name is never without a whole file: the old one until the new one takes its place.
    f.on_pump = [&] {
      // Before a new file first appears there is nothing to check. After that, every pause must
      // see exactly old_bytes or kRawBoard.
      if (!c.old_file && !f.Exists("a.bbs")) return;
      const std::string now = f.home.Read("a.bbs");
      EXPECT_TRUE(now == old_bytes || now == kRawBoard) << ToUtf8(f.form.status);
    };
    UpdateList list = {Offered(u"a.bbs", c.old_file ? UpdateState::Newer : UpdateState::New)};
    UpdateContext context = f.Context();
    const DownloadSummary summary = DownloadSelectedUpdates(list, context);

    EXPECT_TRUE(summary.Complete());
    EXPECT_EQ(summary.installed, 1);
    EXPECT_EQ(f.home.Read("a.bbs"), kRawBoard);
    if (c.old_file) {
      EXPECT_EQ(f.home.Read("a.bbs.bak"), old_bytes);
      EXPECT_EQ(f.Names(), (std::vector<std::string>{"a.bbs", "a.bbs.bak"}));
    } else {
      EXPECT_EQ(f.Names(), std::vector<std::string>{"a.bbs"});
    }
    EXPECT_EQ(f.fetcher.timeout_seconds, 80);  // the time-out setting + 60
    EXPECT_EQ(f.statuses, c.statuses);
    // The count starts at one pause. It grows by one when a backup is made, and by one more when
    // an old backup must be replaced first, giving 1, 2 and 3.
    EXPECT_EQ(f.pump.sleeps, c.pauses);
    EXPECT_EQ(f.pump.slept, std::chrono::milliseconds(1000) * c.pauses);
    ASSERT_EQ(f.dialogs.Boxes().size(), 1u);
    EXPECT_EQ(f.dialogs.Boxes()[0].text, kDone);
    EXPECT_EQ(f.dialogs.Boxes()[0].icon, DialogIcon::Information);
    // The status line is cleared once the run ends.
    EXPECT_EQ(f.form.status, u"");
  }
}

// A failing file step leaves the old file under its name and no temporary behind.
TEST(DownloadSelectedUpdates, AFailureInTheBackupSequenceKeepsTheOldFile) {
  struct {
    const char* why;
    bool bak_is_folder;           // the old backup cannot be removed
    bool lose_temp_after_backup;  // the new file cannot take the name
    AbortRetryIgnore choice;
    std::u16string error_text;
    bool second_installed;
  } cases[] = {
      {"old backup is a folder, Abort", true, false, AbortRetryIgnore::Abort, u"Is a directory",
       false},
      {"old backup is a folder, Ignore", true, false, AbortRetryIgnore::Ignore, u"Is a directory",
       true},
      {"rename fails after the backup, Abort", false, true, AbortRetryIgnore::Abort,
       u"No such file or directory", false},
      {"rename fails after the backup, Ignore", false, true, AbortRetryIgnore::Ignore,
       u"No such file or directory", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    UpdateFixture f;
    const std::string old_bytes = BoardFile(1, u"古い板");
    f.home.Write("a.bbs", old_bytes);
    // A file inside a.bbs.bak makes it a non-empty folder, so removing the old backup fails with
    // the system's message.
    if (c.bak_is_folder) f.home.Write("a.bbs.bak/keep", "x");
    f.Site(u"a.bbs", {Data(BoardFile(5))});
    f.Site(u"b.out", {Data(OutputFile(5))});
    if (c.lose_temp_after_backup) {
      // Once the backup exists and the backup status shows, the temporary copies whose names start
      // with .a.bbs are removed, so the later rename has nothing to move.
      f.on_pump = [&] {
        if (f.form.status != u"a.bbsバックアップファイル作成" || !f.Exists("a.bbs.bak")) return;
        for (const std::string& name : f.Names()) {
          if (name.starts_with(".a.bbs")) std::filesystem::remove(f.home.path() / name);
        }
      };
    }
    // One answer is queued: Abort stops before b.out, while Ignore goes on and installs it.
    f.dialogs.abort_retry_ignore_answers = {c.choice};
    UpdateList list = {Offered(u"a.bbs", UpdateState::Newer), Offered(u"b.out", UpdateState::New)};
    UpdateContext context = f.Context();
    const DownloadSummary summary = DownloadSelectedUpdates(list, context);

    EXPECT_EQ(f.home.Read("a.bbs"), old_bytes);
    if (c.lose_temp_after_backup) {
      EXPECT_EQ(f.home.Read("a.bbs.bak"), old_bytes);
    }
    if (c.bak_is_folder) {
      EXPECT_EQ(f.home.Read("a.bbs.bak/keep"), "x");
    }
    // Temporaries start with a dot, and none is left behind in any case.
    for (const std::string& name : f.Names()) EXPECT_FALSE(name.starts_with(".")) << name;
    ASSERT_GE(f.dialogs.Boxes().size(), 1u);
    EXPECT_EQ(f.dialogs.Boxes()[0].kind, RecordingDialogs::Kind::AbortRetryIgnore);
    EXPECT_EQ(f.dialogs.Boxes()[0].title, u"エラー");
    EXPECT_EQ(f.dialogs.Boxes()[0].text, c.error_text);
    EXPECT_EQ(f.Exists("b.out"), c.second_installed);
    // Abort ends with stopped set and nothing installed, while Ignore installs only b.out. Neither
    // run is complete, since a.bbs failed.
    EXPECT_EQ(summary.installed, c.second_installed ? 1 : 0);
    EXPECT_EQ(summary.stopped, !c.second_installed);
    EXPECT_FALSE(summary.Complete());
    // Only a run that went through to the end reports completion.
    EXPECT_EQ(f.dialogs.Boxes().back().text == kDone, c.second_installed);
  }
}

TEST(DownloadSelectedUpdates, ADownloadThatIsNoDefinitionIsNotInstalled) {
  const std::u16string head =
      u"ダウンロードしたファイルは設定ファイルとして読み込めないため、更新しませんでした\r\n"
      u"ファイル名：";
  // Each case serves content that fails as a definition: a board whose item_cnt is 0, an HTML
  // error page and an output file without [basic]. The reason text ends the error box.
  struct {
    const char* why;
    std::u16string file;
    std::string bytes;
    std::u16string reason;
  } cases[] = {
      {"board failing its checks", u"a.bbs", Sjis(u"[basic]\nversion=5\nitem_cnt=0\n"),
       u"取得アイテム数が不正です[basic] item_cnt=0\r\n1～10の範囲で指定してください"},
      {"error page served as the file", u"a.bbs",
       "<html><body>Service temporarily unavailable</body></html>",
       u"[basic]セクションがありません"},
      {"output type without [basic]", u"a.out", Sjis(u"[html2]\n<@BODY>\n"),
       u"[basic]セクションがありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    UpdateFixture f;
    f.home.Write(ToUtf8(c.file), "old");
    f.Site(c.file, {Data(c.bytes)});
    f.Site(u"b.out", {Data(OutputFile(5))});
    UpdateList list = {Offered(c.file, UpdateState::Newer), Offered(u"b.out", UpdateState::New)};
    UpdateContext context = f.Context();
    const DownloadSummary summary = DownloadSelectedUpdates(list, context);

    EXPECT_EQ(f.home.Read(ToUtf8(c.file)), "old");
    // The download is rejected before any backup is made, so no .bak appears.
    EXPECT_FALSE(f.Exists(ToUtf8(c.file) + ".bak"));
    EXPECT_EQ(f.home.Read("b.out"), OutputFile(5));
    EXPECT_EQ(f.Names(), (std::vector<std::string>{ToUtf8(c.file), "b.out"}));
    EXPECT_EQ(f.BoxTexts(),
              (std::vector<std::u16string>{head + c.file + u"\r\n" + c.reason, kDone}));
    EXPECT_EQ(f.dialogs.Boxes()[0].icon, DialogIcon::Error);
    // The bad file is skipped without stopping: b.out still installs and stopped stays false, yet
    // the run is not complete.
    EXPECT_EQ(summary.installed, 1);
    EXPECT_FALSE(summary.stopped);
    EXPECT_FALSE(summary.Complete());
  }
}

TEST(DownloadSelectedUpdates, RequestFailuresAreNotRetriedUnasked) {
  const std::u16string receive_error = kReceiveErrorMessage;
  // requests counts every fetch, b.out's included. A retried a.bbs plus b.out makes 3, and a stop
  // after the first a.bbs fetch makes 1.
  struct {
    const char* why;
    std::vector<FetchOutcome> answers;
    std::vector<AbortRetryIgnore> choices;
    std::vector<std::u16string> boxes;
    std::size_t requests;  // all entries' requests
    bool installed;
  } cases[] = {
      {"404 page, Abort",
       {FetchData{"<html>404</html>", 404}},
       {AbortRetryIgnore::Abort},
       {u"The requested URL returned error: 404"},
       1,
       false},
      {"500 page, Retry, then the file",
       {FetchData{"<html>oops</html>", 500}, Data(BoardFile(5))},
       {AbortRetryIgnore::Retry},
       {u"The requested URL returned error: 500", kDone},
       3,
       true},
      {"time-out, Retry, then the file",
       {TimedOut(), Data(BoardFile(5))},
       {AbortRetryIgnore::Retry},
       {u"サーバからの応答がタイムアウトしました", kDone},
       3,
       true},
      // Ignore goes on with nothing received: the receive error ends the downloads.
      {"failure, Ignore",
       {Failed(u"Connection reset by peer")},
       {AbortRetryIgnore::Ignore},
       {u"Connection reset by peer", receive_error},
       1,
       false},
      {"empty answer", {Data("")}, {}, {receive_error}, 1, false},
      {"one byte", {Data("x")}, {}, {receive_error}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    UpdateFixture f;
    f.Site(u"a.bbs", c.answers);
    f.Site(u"b.out", {Data(OutputFile(5))});
    // Choices are used in order, one per failed request that asks.
    f.dialogs.abort_retry_ignore_answers.assign(c.choices.begin(), c.choices.end());
    UpdateList list = {Offered(u"a.bbs", UpdateState::New), Offered(u"b.out", UpdateState::New)};
    UpdateContext context = f.Context();
    const DownloadSummary summary = DownloadSelectedUpdates(list, context);

    // An empty or one-byte answer goes straight to the receive error with no Abort/Retry/Ignore
    // question, and that error ends the downloads.
    EXPECT_EQ(f.BoxTexts(), c.boxes);
    EXPECT_EQ(f.fetcher.requests.size(), c.requests);
    EXPECT_EQ(f.Exists("a.bbs"), c.installed);
    EXPECT_EQ(f.Exists("b.out"), c.installed);  // entries after a stop are not downloaded
    EXPECT_EQ(summary.Complete(), c.installed);
    EXPECT_EQ(f.form.status, u"");
  }
}

TEST(DownloadSelectedUpdates, RequestsOnlyWhatWasOfferedAndSelected) {
  UpdateFixture f;
  f.fetcher.fallback = [](const std::u16string&) { return Data(BoardFile(5)); };
  // These names climb out of the folder, start at the root or contain a folder. They are parsed
  // into entries, but the test expects none of them to be fetched or written.
  UpdateList list = ParseVersionFile(u"../x.bbs,n,5\r\n/tmp/x.bbs,n,5\r\na/b.bbs,n,5\r\n").entries;
  for (UpdateEntry& entry : list) {
    // Even marked and ticked by a careless caller, such an entry is never written.
    entry.state = UpdateState::New;
    entry.selected = true;
  }
  UpdateEntry unselected = Offered(u"c.bbs", UpdateState::New);
  unselected.selected = false;
  list.push_back(unselected);
  UpdateEntry unchanged = Offered(u"d.bbs", UpdateState::Nothing);
  list.push_back(unchanged);

  UpdateContext context = f.Context();
  const DownloadSummary summary = DownloadSelectedUpdates(list, context);
  EXPECT_TRUE(f.fetcher.requests.empty());
  EXPECT_TRUE(f.Names().empty());
  // summary.selected counts ticked entries whatever their state. The three path entries plus
  // d.bbs, which Offered ticked, make 4, and c.bbs does not count.
  EXPECT_EQ(summary.selected, 4);
  EXPECT_EQ(summary.installed, 0);
  // A run with something selected reports completion even when nothing was installed.
  EXPECT_EQ(f.BoxTexts(), std::vector<std::u16string>{kDone});

  // Nothing selected: no request and no completion message.
  for (UpdateEntry& entry : list) entry.selected = false;
  // A fresh recorder keeps the first run's completion box out of this check.
  RecordingDialogs quiet;
  UpdateContext nothing{f.form, testing::kSite, f.AppDir(), quiet, f.pump, f.fetcher};
  EXPECT_TRUE(DownloadSelectedUpdates(list, nothing).Complete());
  EXPECT_TRUE(quiet.shown.empty());
  EXPECT_TRUE(f.fetcher.requests.empty());
}

}  // namespace
}  // namespace threadminder
