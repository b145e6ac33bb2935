#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "history/history_store.h"
#include "support/temp_dir.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// tmind's history edits tell the user when record.dat could not be changed.
TEST(SaveHistoryTest, TellsWhetherRecordDatWasChanged) {
  TempDir dir;
  const std::u16string path = dir.dir() + u"record.dat";
  HistoryStore store;
  HistoryEntry entry;
  entry.url1 = u"http://x/?mid=";
  store.Append(entry);
  EXPECT_TRUE(store.SaveHistory(path));
  EXPECT_TRUE(fs::exists(dir.path() / "record.dat"));
  EXPECT_FALSE(store.SaveHistory(dir.dir() + u"missing/record.dat"));

  store.Clear();
  EXPECT_TRUE(store.SaveHistory(path));
  EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));
  EXPECT_TRUE(store.SaveHistory(path));  // nothing left to delete
  dir.Write("busy/record.dat/inside", "x");
  EXPECT_FALSE(store.SaveHistory(dir.dir() + u"busy/record.dat"));
}

}  // namespace
}  // namespace threadminder
