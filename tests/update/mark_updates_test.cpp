/*
 * Tests MarkUpdates, which compares each entry of a parsed version file with the local definition
 * of one kind. It marks each entry New, Newer or Nothing, and keeps the local file's modification
 * time for updates. Touch fixes those times so the expected localdate is known. A second pass for
 * the output kind shows that marks from an earlier pass are kept.
 */
#include "update/mark_updates.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <string>

#include "update/version_file.h"
#include "update_fixture.h"

namespace threadminder {
namespace {

using testing::BoardFile;
using testing::OutputFile;
using testing::Sjis;
using testing::TempDir;

// Sets a file's modification time to a local date and time.
void Touch(const std::filesystem::path& file, const DateTime& local) {
  std::tm parts{};
  parts.tm_year = local.year - 1900;
  parts.tm_mon = local.month - 1;
  parts.tm_mday = local.day;
  parts.tm_hour = local.hour;
  parts.tm_min = local.minute;
  parts.tm_sec = local.second;
  // With tm_isdst at -1, mktime decides whether daylight saving applies, so the time reads back as
  // the given local fields.
  parts.tm_isdst = -1;
  // The access time and the modification time get the same value.
  const utimbuf times{std::mktime(&parts), std::mktime(&parts)};
  ASSERT_EQ(utime(file.c_str(), &times), 0);
}

TEST(MarkUpdates, OffersNewAndNewerFilesOfTheKind) {
  TempDir home;
  const DateTime stamp{2023, 4, 5, 6, 7, 8};
  // Local version 2 against offered 3 is Newer, with the touched time as localdate. equal (3
  // against 3) and older (9 against 4) stay Nothing.
  Touch(home.Write("newer.bbs", BoardFile(2)), stamp);
  home.Write("equal.bbs", BoardFile(3));
  home.Write("older.bbs", BoardFile(9));
  // Without a version key, or without [basic], the local version counts as 0, so offered 1 is
  // Newer.
  Touch(home.Write("unversioned.bbs", Sjis(u"[basic]\nname=x\n")), stamp);
  Touch(home.Write("no_basic.bbs", Sjis(u"[item1]\nversion=7\n")), stamp);
  // A local version of 1 still does not make the offered 40000 an update.
  home.Write("wide.bbs", BoardFile(1));
  home.Write("newer.out", OutputFile(1));
  home.Write("x.bbs", BoardFile(1));  // what "../x.bbs" would reach from a folder below

  const std::u16string version_file =
      u"new.bbs,n,1\r\nnewer.bbs,n,3\r\nequal.bbs,n,3\r\nolder.bbs,n,4\r\n"
      u"unversioned.bbs,n,1\r\nno_basic.bbs,n,1\r\nwide.bbs,n,40000\r\nabsent_wide.bbs,n,-40000\r\n"
      u"newer.out,n,2\r\nreadme.txt,n,5\r\n../x.bbs,n,5\r\n";
  UpdateList list = ParseVersionFile(version_file).entries;
  // Only .bbs entries are judged in this pass.
  MarkUpdates(list, UpdateKind::Board, home.dir());

  struct {
    std::u16string file;
    UpdateState state;
    DateTime localdate;
  } expected[] = {
      {u"new.bbs", UpdateState::New, {}},
      {u"newer.bbs", UpdateState::Newer, stamp},
      {u"equal.bbs", UpdateState::Nothing, {}},
      {u"older.bbs", UpdateState::Nothing, {}},
      // No version key, or no [basic] at all: version 0.
      {u"unversioned.bbs", UpdateState::Newer, stamp},
      {u"no_basic.bbs", UpdateState::Newer, stamp},
      // A version beyond 16 bits is never offered, not even as a new file.
      {u"wide.bbs", UpdateState::Nothing, {}},
      {u"absent_wide.bbs", UpdateState::Nothing, {}},
      // Marked only by an output type check.
      {u"newer.out", UpdateState::Nothing, {}},
      {u"readme.txt", UpdateState::Nothing, {}},
      {u"../x.bbs", UpdateState::Nothing, {}},
  };
  // Entries keep the version file's order, so expected can be matched by index.
  ASSERT_EQ(list.size(), std::size(expected));
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(expected[i].file));
    EXPECT_EQ(list[i].file, expected[i].file);
    EXPECT_EQ(list[i].state, expected[i].state);
    EXPECT_EQ(list[i].localdate, expected[i].localdate);
    EXPECT_EQ(IsOffered(list[i]), expected[i].state != UpdateState::Nothing);
  }

  MarkUpdates(list, UpdateKind::Output, home.dir());
  // Index 8 is newer.out, with local version 1 against offered 2.
  EXPECT_EQ(list[8].state, UpdateState::Newer);
  EXPECT_EQ(list[1].state, UpdateState::Newer);  // the board check's marks stay
}

}  // namespace
}  // namespace threadminder
