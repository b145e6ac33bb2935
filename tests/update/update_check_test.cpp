/*
 * Drives CheckForUpdates end to end against a scripted site and a temporary app folder, with the
 * choice step supplied as a callback that opens the download list and may tick its lines. The
 * first test checks which version-file records each UpdateKinds value offers and that ticked files
 * land in app_dir. The second checks the result flags and message boxes when nothing is offered,
 * when nothing is ticked, and when the version file yields no records.
 */
#include "update/update_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/download_choice.h"
#include "update_fixture.h"

namespace threadminder {
namespace {

using testing::BoardFile;
using testing::Data;
using testing::OutputFile;
using testing::Sjis;
using testing::UpdateFixture;

constexpr char16_t kVersionUrl[] = u"http://site.test/tmind/version";

TEST(CheckForUpdates, MarksTheKindsOfTheCommandAndDownloadsWhatIsTicked) {
  struct {
    UpdateKinds kinds;
    std::vector<std::u16string> lines;
    std::vector<std::string> written;  // after ticking every line
  } cases[] = {
      {UpdateKinds::Boards, {u"新規　b.bbs(板)"}, {"b.bbs"}},
      {UpdateKinds::Outputs, {u"新規　o.out(出力)"}, {"o.out"}},
      // Lines in the version file's order, whichever kind was marked first.
      {UpdateKinds::Both, {u"新規　o.out(出力)", u"新規　b.bbs(板)"}, {"b.bbs", "o.out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.size());
    UpdateFixture f;
    // The version file holds one board, one output and a readme of neither kind. The readme is
    // never offered, so Both offers two lines and Names() ends up with only the two downloaded
    // files, sorted.
    f.fetcher.Script(kVersionUrl, {Data(Sjis(u"o.out,出力,1\nb.bbs,板,1\nreadme.txt,x,1\n"))});
    f.Site(u"b.bbs", {Data(BoardFile(1))});
    f.Site(u"o.out", {Data(OutputFile(1))});
    std::vector<std::u16string> shown;
    UpdateList list;
    UpdateContext context = f.Context();
    // The callback runs inside CheckForUpdates with the fetched list. Ticking every shown line
    // makes AcceptDownloadChoice fetch each file from kSite before the call returns.
    const UpdateCheckResult result = CheckForUpdates(list, c.kinds, context, [&](UpdateList& l) {
      const DownloadLines lines = OpenDownloadChoice(l, f.dialogs);
      shown = lines.lines;
      AcceptDownloadChoice(l, lines, std::vector<bool>(lines.lines.size(), true), f.dialogs);
    });
    EXPECT_TRUE(result.fetched);
    EXPECT_EQ(result.offered, static_cast<int>(c.lines.size()));
    EXPECT_EQ(shown, c.lines);
    EXPECT_TRUE(result.downloads.Complete());
    EXPECT_EQ(f.Names(), c.written);
  }
}

TEST(CheckForUpdates, TellsTheFrontEndWhetherToRefillItsLists) {
  struct {
    const char* why;
    std::vector<FetchOutcome> version;
    bool up_to_date_locally;
    bool fetched;
    bool chosen;
    std::vector<std::u16string> boxes;
  } cases[] = {
      // The lists are filled again even when nothing was chosen.
      {"nothing offered",
       {Data(Sjis(u"b.bbs,板,1\n"))},
       true,
       true,
       true,
       {u"更新対象のファイルは有りません\r\n全て最新バージョンです"}},
      {"offered, nothing ticked", {Data(Sjis(u"b.bbs,板,1\n"))}, false, true, true, {}},
      {"version file broken",
       {Data(Sjis(u"nothing\n"))},
       false,
       false,
       false,
       {u"処理対象データ無し\r\nサーバ側のバージョン確認ファイルが壊れている可能性があります"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    UpdateFixture f;
    // A local board file at the same version 1 as the server's record leaves nothing to offer,
    // which brings up the up-to-date box.
    if (c.up_to_date_locally) f.home.Write("b.bbs", BoardFile(1));
    f.fetcher.Script(kVersionUrl, c.version);
    bool chosen = false;
    // Starts with two entries, so the empty check after a broken file shows that the fetch cleared
    // them.
    UpdateList list(2);
    UpdateContext context = f.Context();
    const UpdateCheckResult result =
        CheckForUpdates(list, UpdateKinds::Both, context, [&](UpdateList& l) {
          chosen = true;
          OpenDownloadChoice(l, f.dialogs);  // the window closed without a tick
        });
    EXPECT_EQ(result.fetched, c.fetched);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(f.BoxTexts(), c.boxes);
    EXPECT_EQ(result.downloads.selected, 0);
    // Only the version file is requested, because no case ticks a line and so nothing is
    // downloaded.
    EXPECT_EQ(f.fetcher.requests.size(), 1u);
    if (!c.fetched) {
      EXPECT_TRUE(list.empty());
    }
  }
}

}  // namespace
}  // namespace threadminder
