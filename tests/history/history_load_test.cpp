// LoadHistory's duplicate decisions against the plain check (each entry read against every
// entry kept before it), on files full of entries that share some or all of their key.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "support/fake_seams.h"
#include "support/history_entries.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::FakeClock;
using testing::RecordingDialogs;
using testing::TempDir;

// An entry whose key fields (url1, url2, out_file, outfile, devidekind) come from two values
// each, so equal keys are common and near misses differ in one field only.
HistoryEntry RandomEntry(std::mt19937& random, int serial) {
  HistoryEntry e;
  for (int i = 0; i < kHistoryFieldCount; ++i) {
    HistoryField(e, i) = FromUtf8("f" + std::to_string(i) + "-" + std::to_string(serial));
  }
  auto pick = [&](const char16_t* a, const char16_t* b) { return random() % 2 ? a : b; };
  e.url1 = pick(u"http://board.test/read?mid=", u"http://board.test/Read?mid=");
  e.url2 = pick(u"", u"&enc=sjis");
  e.out_file = pick(u"html.out", u"dat.out");
  e.outfile = pick(u"/data/掲示板.html", u"/data/log.html");
  e.devidekind = pick(u"0", u"2");
  return e;
}

std::string Format3File(const std::vector<HistoryEntry>& entries) {
  std::u16string text = u"3\r\n";
  for (const auto& e : entries) {
    for (int i = 0; i < kHistoryFieldCount; ++i) text += HistoryField(e, i) + u"\r\n";
  }
  return EncodeSjis(text);
}

std::vector<std::u16string> Serials(const HistoryStore& store) {
  std::vector<std::u16string> serials;
  for (const auto& e : testing::EntriesOf(store)) serials.push_back(e.comment);
  return serials;
}

TEST(LoadHistoryDifferential, KeepsWhatThePlainCheckKeeps) {
  std::mt19937 random(7);
  TempDir dir;
  const std::u16string path = dir.dir() + u"record.dat";
  FakeClock clock;
  for (int round = 0; round < 300; ++round) {
    const int held = static_cast<int>(random() % 4);  // entries the store holds before loading
    const int in_file = static_cast<int>(random() % 60);
    std::vector<HistoryEntry> file_entries;
    HistoryStore plain;
    HistoryStore loaded;
    for (int i = 0; i < held; ++i) {
      plain.Append(RandomEntry(random, 1000 + i));
      loaded.Append(plain.Entry(plain.size() - 1));
    }
    for (int i = 0; i < in_file; ++i) {
      file_entries.push_back(RandomEntry(random, i));
      if (plain.FindHistoryEntry(file_entries.back(), true) == -1) {
        plain.Append(file_entries.back());
      }
    }
    dir.Write("record.dat", Format3File(file_entries));

    RecordingDialogs dialogs;
    loaded.LoadHistory(path, dialogs, clock);
    ASSERT_EQ(Serials(loaded), Serials(plain)) << "round " << round;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      for (int f = 0; f < kHistoryFieldCount; ++f) {
        ASSERT_EQ(HistoryField(loaded.Entry(i), f), HistoryField(plain.Entry(i), f));
      }
    }
    EXPECT_TRUE(dialogs.shown.empty());
  }
}

}  // namespace
}  // namespace threadminder
