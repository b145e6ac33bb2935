// The update check against a site served from a folder (file://) and over loopback HTTP
// (tm-demo-board --site): the real HttpFetcher, a temporary home, recorded boxes, a pump that
// never really sleeps; and tmind update against the project's own site/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo_board_process.h"
#include "harvest/curl_http_fetcher.h"
#include "scoped_environment.h"
#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/path_text.h"
#include "tmind_process.h"
#include "update/download_choice.h"
#include "update/mark_updates.h"
#include "update/update_check.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;
using testing::DemoBoardProcess;
using testing::FakeClock;
using testing::FakeEventPump;
using testing::RecordingDialogs;
using testing::RunTmind;
using testing::ScopedProxyEnvironment;
using testing::SjisLines;
using testing::TempDir;
using testing::TmindResult;

// The one box a finished check with downloads shows; tests compare whole box texts, so the wording
// must match exactly.
constexpr char16_t kDone[] = u"処理が完了しました";
// The box text when a version file was read but nothing in it is offered; the CR LF inside is part
// of the compared text.
constexpr char16_t kAllUpToDate[] = u"更新対象のファイルは有りません\r\n全て最新バージョンです";

// Builds a Shift_JIS board definition in which only the name and version vary. The version= value
// is what the check compares with the site's record: a site record of 3 offers an update over a
// home copy from Board(2, ...), while equal or lower records are not offered.
std::string Board(int version, std::u16string_view name) {
  return SjisLines(u"[basic]\nname=" + std::u16string(name) + u"\nversion=" +
                   FromUtf8(std::to_string(version)) +
                   u"\nitem_cnt=1\n[item1]\nname=本文\nbf_from=<b>\naf_from=</b>\nattr=<@BODY>\n");
}

// The output-type counterpart of Board, with a minimal [html2] section so that only the version
// differs between copies.
std::string Output(int version) {
  return SjisLines(u"[basic]\nname=出力\nversion=" + FromUtf8(std::to_string(version)) +
                   u"\n[html2]\n<@BODY>\n");
}

std::u16string Text(const std::string& utf8) { return FromUtf8(utf8); }

// Reads in binary so that CR LF and Shift_JIS bytes compare exactly with what was written.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The download window's date of a local file.
std::string LocalDate(const fs::path& file) {
  // Falls back to "?" when no time can be read, so the expected line still forms and the mismatch
  // shows in the comparison.
  const std::optional<DateTime> stamp = FileModifiedTime(FromPath(file));
  return stamp ? ToUtf8(FormatDateTime(*stamp, u"yyyy/mm/dd")) : "?";
}

// A site folder, a home folder beside it and the seams of one check over the real client.
class UpdateSite : public ::testing::Test {
 protected:
  // Both folders exist before any test runs: Publish and Keep write into them, and several tests
  // expect home to stay empty.
  UpdateSite() {
    fs::create_directories(root.path() / "site" / "tmind");
    fs::create_directories(root.path() / "home");
    form.timeout = u"15";
    form.retry = u"3";
    form.proxy = 1;  // direct: no proxy of the environment stands between us and 127.0.0.1
  }

  // Writes under site/tmind, the folder that both FileSite and the loopback URL built from
  // StartBoard point at.
  void Publish(const std::string& name, const std::string& bytes) {
    root.Write("site/tmind/" + name, bytes);
  }
  void Keep(const std::string& name, const std::string& bytes) {
    root.Write("home/" + name, bytes);
  }
  std::string Home(const std::string& name) const { return root.Read("home/" + name); }
  bool AtHome(const std::string& name) const { return fs::exists(root.path() / "home" / name); }
  // Ends in a slash and names the folder that holds the version file next to the published files.
  std::u16string FileSite() const {
    return Text("file://" + root.path().string() + "/site/tmind/");
  }
  std::u16string HomeDir() const { return root.dir() + u"home/"; }

  // One check command; every offered line is ticked, as a user who takes them all.
  UpdateCheckResult Check(const std::u16string& update_dir, UpdateKinds kinds = UpdateKinds::Both) {
    // The context only bundles the fixture's members, so settings a test changes on form take
    // effect at the next Check.
    UpdateContext context{form, update_dir, HomeDir(), dialogs, pump, fetcher};
    // The callback sees the offered list and records its lines in shown before choosing. With
    // nothing offered it returns without accepting, which is the path that shows the
    // all-up-to-date box.
    return CheckForUpdates(list, kinds, context, [this](UpdateList& offered) {
      const DownloadLines lines = OpenDownloadChoice(offered, dialogs);
      shown = lines.lines;
      if (lines.lines.empty()) return;
      AcceptDownloadChoice(offered, lines, std::vector<bool>(lines.lines.size(), true), dialogs);
    });
  }
  // Keeps only the texts; tests that care about a box's kind or title read dialogs.Boxes()
  // directly.
  std::vector<std::u16string> BoxTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : dialogs.Boxes()) texts.push_back(box.text);
    return texts;
  }

  // The site over loopback HTTP; ends after the client, so no connection is left open to it.
  const DemoBoardProcess& StartBoard(std::vector<std::string> args) {
    // Prepending --site keeps the caller's own switches after it; keeping the process in a member
    // lets it live as long as the fixture.
    args.insert(args.begin(), {"--site", (root.path() / "site").string()});
    board = std::make_unique<DemoBoardProcess>(args);
    return *board;
  }

  // Declared first, so it is destroyed last and outlives the fetcher and the board.
  ScopedProxyEnvironment no_proxies;
  TempDir root;
  // Stays null unless a test calls StartBoard.
  std::unique_ptr<DemoBoardProcess> board;
  MainSettings form;
  RecordingDialogs dialogs;
  FakeClock clock;
  // The pump runs on the fake clock, so pauses are only counted in pump.sleeps and never waited
  // out.
  FakeEventPump pump{&clock};
  // The real client waits through the fake pump, so its pauses and cancellation follow the pump.
  CurlHttpFetcher fetcher{&pump};
  UpdateList list;
  // The lines of the last download choice; a check that offers nothing leaves it empty.
  std::vector<std::u16string> shown;
};

TEST_F(UpdateSite, OffersNewAndNewerFilesAndInstallsThemFromAFolder) {
  // The last record has no CR LF; the hostile record names a file that does exist above home.
  Publish("version", EncodeSjis(u"new.bbs,新しい板,1\r\nnewer.bbs,改訂,3\r\nequal.out,同じ,2\r\n"
                                u"older.out,古い,1\r\nreadme.txt,説明,9\r\n../x.bbs,外,9\r\n"
                                u"latest.out,最後,4"));
  Publish("new.bbs", Board(1, u"新"));
  Publish("newer.bbs", Board(3, u"改"));
  Publish("equal.out", Output(2));
  Publish("older.out", Output(1));
  Publish("readme.txt", "read me");
  Publish("latest.out", Output(4));
  // Both files exist, so a path that escaped the folder would find something to download and
  // something to overwrite.
  root.Write("site/x.bbs", Board(9, u"外"));
  root.Write("x.bbs", "outside");
  Keep("newer.bbs", Board(2, u"旧"));
  Keep("equal.out", Output(2));
  Keep("older.out", Output(3));
  // Taken before the check because installing rewrites newer.bbs, while the offered line shows the
  // date of the copy being replaced.
  const std::optional<DateTime> stamp = FileModifiedTime(HomeDir() + u"newer.bbs");
  ASSERT_TRUE(stamp.has_value());

  const UpdateCheckResult result = Check(FileSite());

  EXPECT_TRUE(result.fetched);
  // The offered lines keep the version file's order.
  EXPECT_EQ(shown, (std::vector<std::u16string>{
                       u"新規　new.bbs(新しい板)",
                       u"更新　newer.bbs(改訂) 前回更新日:" + FormatDateTime(*stamp, u"yyyy/mm/dd"),
                       u"新規　latest.out(最後)",
                   }));
  EXPECT_TRUE(result.downloads.Complete());
  EXPECT_EQ(result.downloads.installed, 3);
  EXPECT_EQ(Home("new.bbs"), Board(1, u"新"));
  EXPECT_EQ(Home("newer.bbs"), Board(3, u"改"));
  // The replaced copy survives as a .bak holding its old bytes.
  EXPECT_EQ(Home("newer.bbs.bak"), Board(2, u"旧"));
  EXPECT_EQ(Home("latest.out"), Output(4));
  EXPECT_EQ(Home("equal.out"), Output(2));
  EXPECT_EQ(Home("older.out"), Output(3));
  EXPECT_FALSE(AtHome("readme.txt"));
  EXPECT_EQ(root.Read("x.bbs"), "outside");
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kDone});
  // One pause after each new file, two for the update with its backup.
  EXPECT_EQ(pump.sleeps, 4);
}

// One fixture serves every case, so boxes and pause counts are reset each time; home must stay
// empty, which means no case leaves anything behind for the next.
TEST_F(UpdateSite, VersionFilesThatGiveNothingToDownload) {
  const std::u16string malformed =
      u"取得データが不正です\r\n"
      u"再度実行しても同じエラーが出る場合は、サポート掲示板で問い合わせてください";
  const std::u16string no_records =
      u"処理対象データ無し\r\nサーバ側のバージョン確認ファイルが壊れている可能性があります";
  struct {
    const char* why;
    std::optional<std::string> version;  // nullopt: no version file on the site
    bool fetched;
    std::u16string message;
    int sleeps;
  } cases[] = {
      {"empty field", EncodeSjis(u"a.bbs,n,1\r\nb.bbs,,2\r\n"), false, malformed, 0},
      {"no records", EncodeSjis(u"これはバージョンファイルではありません\r\n"), false, no_records,
       0},
      {"hostile names only", EncodeSjis(u"../x.bbs,n,1\r\n/etc/x.bbs,n,1\r\na/b.bbs,n,1\r\n"), true,
       kAllUpToDate, 0},
      {"ten empty answers", std::string(), false, kReceiveErrorMessage, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    dialogs.shown.clear();
    pump.sleeps = 0;
    // Each case overwrites the previous case's version file.
    if (c.version) Publish("version", *c.version);
    Publish("a.bbs", Board(1, u"a"));
    root.Write("site/tmind/a/b.bbs", Board(1, u"b"));
    const UpdateCheckResult result = Check(FileSite());
    EXPECT_EQ(result.fetched, c.fetched);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{c.message});
    EXPECT_EQ(pump.sleeps, c.sleeps);
    EXPECT_TRUE(fs::is_empty(root.path() / "home"));
    EXPECT_FALSE(fs::exists(root.path() / "x.bbs"));
  }
}

// Nothing is published, so reading the version file fails and a single error box is offered; its
// text comes from the client and is only checked to be non-empty.
TEST_F(UpdateSite, AMissingVersionFileIsAFailedRequest) {
  const UpdateCheckResult result = Check(FileSite());
  EXPECT_FALSE(result.fetched);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].kind, RecordingDialogs::Kind::AbortRetryIgnore);
  EXPECT_EQ(dialogs.Boxes()[0].title, u"エラー");
  EXPECT_FALSE(dialogs.Boxes()[0].text.empty());
}

// gone.bbs is never published, so the board answers 404 for it.
TEST_F(UpdateSite, AnErrorPageIsNeverInstalled) {
  const DemoBoardProcess& board = StartBoard({});
  ASSERT_TRUE(board.ok()) << board.error();
  Publish("version", EncodeSjis(u"gone.bbs,消えた,2\r\nkept.bbs,残る,2\r\n"));
  Publish("kept.bbs", Board(2, u"残"));
  Keep("gone.bbs", Board(1, u"元"));
  // One queued answer: Ignore for the first error box.
  dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Ignore};

  const UpdateCheckResult result = Check(Text(board.base_url() + "site/tmind/"));

  EXPECT_TRUE(result.fetched);
  ASSERT_GE(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].kind, RecordingDialogs::Kind::AbortRetryIgnore);
  EXPECT_EQ(dialogs.Boxes()[0].text, u"The requested URL returned error: 404");
  // Ignore goes on with nothing received, which ends the downloads.
  EXPECT_EQ(BoxTexts().back(), kReceiveErrorMessage);
  // The 404 body never replaces the home copy or makes a backup, and kept.bbs, listed after the
  // failure, is never downloaded.
  EXPECT_EQ(Home("gone.bbs"), Board(1, u"元"));
  EXPECT_FALSE(AtHome("gone.bbs.bak"));
  EXPECT_FALSE(AtHome("kept.bbs"));
  EXPECT_TRUE(result.downloads.stopped);
}

TEST_F(UpdateSite, SlowSiteTimesOutOrIsCancelled) {
  // The board delays its answers long enough for a time-out of 1 to expire.
  const DemoBoardProcess& board = StartBoard({"--site-delay", "2500"});
  ASSERT_TRUE(board.ok()) << board.error();
  Publish("version", EncodeSjis(u"a.bbs,n,1\r\n"));
  const std::u16string site = Text(board.base_url() + "site/tmind/");

  {
    SCOPED_TRACE("time-out with retry 0: straight to the error dialog");
    form.timeout = u"1";
    form.retry = u"0";
    std::vector<std::u16string> statuses;
    // Records each change of status, skipping repeats, to show which phases the check reached.
    pump.on_pump = [&] {
      if (statuses.empty() || statuses.back() != form.status) statuses.push_back(form.status);
    };
    EXPECT_FALSE(Check(site).fetched);
    // With retry 0 the status never leaves the version phase before the error box.
    EXPECT_EQ(statuses, std::vector<std::u16string>{u"バージョン情報取得中"});
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].kind, RecordingDialogs::Kind::AbortRetryIgnore);
    EXPECT_EQ(dialogs.Boxes()[0].text, u"サーバからの応答がタイムアウトしました");
  }
  {
    SCOPED_TRACE("中断 while the version file is on its way");
    dialogs.shown.clear();
    // Retry stays 0 from the block above; only the time-out is raised, so the cancel rather than a
    // time-out ends the request.
    form.timeout = u"15";
    // The first pump shows the status; the next ones come from the request in flight.
    int pumps = 0;
    pump.on_pump = [this, &pumps] {
      // Setting cancel on the second pump acts like pressing the cancel button while the request
      // is in flight; afterwards the status is cleared.
      if (++pumps == 2) pump.cancel = true;
    };
    EXPECT_FALSE(Check(site).fetched);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"処理を中断します。"});
    EXPECT_EQ(form.status, u"");
  }
}

// The project's own site/ over loopback brings an older home up to date.
TEST(TmindUpdate, BringsAnOlderHomeUpToDateFromTheProjectSite) {
  // A plain test with its own proxy guard, since it runs tmind as a separate process.
  ScopedProxyEnvironment no_proxies;
  const fs::path site = fs::path(TM_SOURCE_DIR) / "site";
  const fs::path defs = fs::path(TM_SOURCE_DIR) / "defs";
  DemoBoardProcess board({"--site", site.string()});
  ASSERT_TRUE(board.ok()) << board.error();
  const std::string site_url = board.base_url() + "site/";
  const char* saved = std::getenv("THREADMINDER_SITE_URL");
  const std::optional<std::string> saved_url =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  // Points tmind at the loopback site; Restore puts the earlier value back or removes it at scope
  // end, including when an ASSERT returns early.
  setenv("THREADMINDER_SITE_URL", site_url.c_str(), 1);
  struct Restore {
    std::optional<std::string> url;
    ~Restore() {
      if (url) {
        setenv("THREADMINDER_SITE_URL", url->c_str(), 1);
      } else {
        unsetenv("THREADMINDER_SITE_URL");
      }
    }
  } restore{saved_url};

  TempDir home;
  TempDir scratch;
  // A data folder marks the home as not a first start.
  fs::create_directories(home.path() / "data");  // not a first start
  for (const auto& item : fs::directory_iterator(defs)) {
    const std::string name = item.path().filename().string();
    if (name.ends_with(".bbs") || name.ends_with(".out"))
      fs::copy_file(item.path(), home.path() / name);
  }
  // An older board definition and output type, and one output type missing.
  auto make_older = [&](const std::string& name) {
    // Replaces the value of the first version line with 0, keeping the CR LF on both sides.
    // "\r\nversion=5\r\n" becomes "\r\nversion=0\r\n", because the replaced span runs from the
    // first CR LF up to, not including, the next one. A failing ASSERT returns only from the
    // lambda.
    std::string bytes = home.Read(name);
    const std::size_t at = bytes.find("\r\nversion=");
    ASSERT_NE(at, std::string::npos) << name;
    const std::size_t end = bytes.find("\r\n", at + 2);
    bytes.replace(at, end - at, "\r\nversion=0");
    home.Write(name, bytes);
  };
  make_older("demo_board.bbs");
  make_older("csv.out");
  const std::string old_board = home.Read("demo_board.bbs");
  const std::string old_csv = home.Read("csv.out");
  // Removing html.out makes it appear as a new file rather than an update.
  fs::remove(home.path() / "html.out");
  // Dates are read before any run, since installing rewrites these files.
  const std::string board_date = LocalDate(home.path() / "demo_board.bbs");
  const std::string csv_date = LocalDate(home.path() / "csv.out");
  auto tmind = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home.path().string(), "update"});
    return RunTmind(scratch, args, std::chrono::seconds(60));
  };

  // Lists only board definitions and declines, so the status is 3 and the home file is left
  // untouched.
  const TmindResult listed = tmind({"--bbs", "--no"});
  EXPECT_EQ(listed.status, 3) << listed.err;
  EXPECT_EQ(listed.out, "更新　demo_board.bbs(デモ掲示板) 前回更新日:" + board_date + "\n");
  EXPECT_EQ(home.Read("demo_board.bbs"), old_board);

  const TmindResult updated = tmind({"--both", "--yes"});
  EXPECT_EQ(updated.status, 0) << updated.err;
  EXPECT_FALSE(updated.timed_out);
  EXPECT_EQ(updated.out, "更新　demo_board.bbs(デモ掲示板) 前回更新日:" + board_date +
                             "\n更新　csv.out(CSV) 前回更新日:" + csv_date +
                             "\n新規　html.out(HTML（目次付き）)\n");
  EXPECT_NE(updated.err.find("tmind: 処理が完了しました"), std::string::npos) << updated.err;
  // After the update every copied definition and output type matches the defs folder byte for
  // byte.
  for (const auto& item : fs::directory_iterator(defs)) {
    const std::string name = item.path().filename().string();
    if (name.ends_with(".bbs") || name.ends_with(".out")) {
      EXPECT_EQ(home.Read(name), FileBytes(item.path())) << name;
    }
  }
  EXPECT_EQ(home.Read("demo_board.bbs.bak"), old_board);
  EXPECT_EQ(home.Read("csv.out.bak"), old_csv);

  // A third run finds nothing: stdout stays empty and the up-to-date message goes to stderr.
  const TmindResult again = tmind({"--yes"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_NE(again.err.find("全て最新バージョンです"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace threadminder
