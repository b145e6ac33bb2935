// watch.dat: which topics are followed, kept beside record.dat in a file of its own.
#include "history/watch_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::TempDir;

HistoryEntry Topic(std::u16string url1, std::u16string outfile) {
  HistoryEntry entry;
  entry.url1 = std::move(url1);
  entry.url2 = u"&s=2";
  entry.outfile = std::move(outfile);
  return entry;
}

std::u16string Path(const TempDir& dir) { return dir.dir() + u"watch.dat"; }

TEST(WatchList, FollowsSavesAndReloads) {
  TempDir dir;
  WatchList list;
  list.Load(Path(dir));  // missing: nothing followed
  const HistoryEntry a = Topic(u"http://h/a?mid=", u"/out/ａ.html");
  const HistoryEntry b = Topic(u"http://h/b?mid=", u"/out/b.html");
  EXPECT_TRUE(list.Toggle(a));
  EXPECT_TRUE(list.Toggle(b));
  EXPECT_FALSE(list.Toggle(b));
  ASSERT_TRUE(list.Save(Path(dir)));
  EXPECT_EQ(dir.Read("watch.dat"), EncodeSjis(u"http://h/a?mid=\t&s=2\t/out/ａ.html\r\n"));

  WatchList again;
  again.Load(Path(dir));
  EXPECT_TRUE(again.IsFollowed(a));
  EXPECT_FALSE(again.IsFollowed(b));
  // The same topic written to another file is another entry.
  EXPECT_FALSE(again.IsFollowed(Topic(u"http://h/a?mid=", u"/out/other.html")));

  again.Set(a, false);
  ASSERT_TRUE(again.Save(Path(dir)));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "watch.dat"));
}

TEST(WatchList, HandEditedAndBrokenFilesLoseNothing) {
  TempDir dir;
  const std::string edited =
      "http://h/a?mid=\t&s=2\t/out/a.html\n"    // lone LF
      "\r\n"                                    // empty line
      "not a key at all\r"                      // lone CR, no tabs
      "http://h/a?mid=\t&s=2\t/out/a.html\r\n"  // duplicate
      "\x81\xff broken bytes\r\n";
  dir.Write("watch.dat", edited);
  WatchList list;
  list.Load(Path(dir));
  EXPECT_TRUE(list.IsFollowed(Topic(u"http://h/a?mid=", u"/out/a.html")));
  ASSERT_TRUE(list.Save(Path(dir)));
  const std::u16string saved = DecodeSjis(dir.Read("watch.dat"));
  EXPECT_NE(saved.find(u"not a key at all\r\n"), std::u16string::npos);
  EXPECT_NE(saved.find(u"broken bytes\r\n"), std::u16string::npos);
  EXPECT_EQ(saved.find(u"\r\n\r\n"), std::u16string::npos);
  // The duplicate collapsed into one line.
  EXPECT_EQ(saved.find(u"/out/a.html"), saved.rfind(u"/out/a.html"));
}

TEST(WatchList, LineBreaksInAFieldNeverSplitTheKey) {
  TempDir dir;
  WatchList list;
  const HistoryEntry odd = Topic(u"http://h/a\r\n?mid=", u"/out/a.html");
  list.Set(odd, true);
  ASSERT_TRUE(list.Save(Path(dir)));
  WatchList again;
  again.Load(Path(dir));
  EXPECT_TRUE(again.IsFollowed(odd));
}

}  // namespace
}  // namespace threadminder

namespace threadminder {
namespace {

TEST(WatchList, RefreshIntervalHasAFloor) {
  testing::TempDir dir;
  const std::u16string ini = dir.dir() + u"watch.ini";
  EXPECT_EQ(WatchList::LoadInterval(ini), WatchList::kDefaultInterval);  // no file yet
  struct Case {
    const char* stored;
    int minutes;
  } cases[] = {{"30", 30}, {"5", 10}, {"abc", 10}, {"-3", 10}, {"1e9", 10080}};
  for (const Case& c : cases) {
    dir.Write("watch.ini", std::string("[watch]\r\ninterval=") + c.stored + "\r\n");
    EXPECT_EQ(WatchList::LoadInterval(ini), c.minutes) << c.stored;
  }
  ASSERT_TRUE(WatchList::SaveInterval(ini, 3));
  EXPECT_EQ(WatchList::LoadInterval(ini), 10);
}

}  // namespace
}  // namespace threadminder
