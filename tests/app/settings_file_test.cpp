/*
 * Tests how the main settings file tmind.ini is loaded and saved under a temporary home folder:
 * the first-start welcome, the default for each key, the fallback for stored choices that are out
 * of range, the order of written keys, the handling of line breaks in values, and the window
 * caption. The fixture builds AppPaths from a TempDir and hands LoadSettings a recording dialog
 * sink and a fake event pump, so a test can see what was shown and when events ran. Files are
 * written with EncodeSjis and read with DecodeSjis. FileKeys compares the saved lines with
 * SettingsKeys, which returns the key/value pairs in write order.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fake_seams.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;
using testing::FakeEventPump;
using testing::RecordingDialogs;
using testing::TempDir;
using Keys = std::vector<std::pair<std::u16string, std::u16string>>;

// Welcome box text, joined with CRLF in the first-start test; the last sentence spans two adjacent
// literals that concatenate into one line.
constexpr std::u16string_view kWelcomeLines[] = {
    u"Threadminderをご利用いただきありがとうございます。",
    u"初回起動時はメニューから[最新バージョンチェック]-[両方チェック]を選択して",
    u"設定ファイルを最新のものに更新してください。",
    u"掲示板のデータが正常に取得出来ないなどのトラブルが発生した場合も",
    u"最新バージョンチェックを行えば直る事がありますのでお試しください。",
    u"トラブルが無くても定期的にチェックすることをお薦めします。",
    u"最新バージョンチェックを行っても解決しないトラブルを見つけた際はサポート掲示板へご一報下さい"
    u"。",
};

class SettingsFileTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, and dir is declared before paths, so the TempDir
  // already exists when MakeAppPaths reads dir.dir().
  SettingsFileTest() : paths(MakeAppPaths(dir.dir())) {}

  // Uses the fixture's recorder, so dialogs from several loads in one test accumulate in the same
  // list.
  LoadedSettings Load() { return LoadSettings(paths, dialogs, pump); }
  // Stores the body as Shift-JIS, so loading goes through the same decoding as a real file.
  void WriteIni(const std::u16string& body) { dir.Write("tmind.ini", EncodeSjis(body)); }
  std::map<std::u16string, std::u16string> Values(const MainSettings& settings) {
    std::map<std::u16string, std::u16string> values;
    // A key that SettingsKeys leaves out reads back as an empty string through the map's
    // operator[].
    for (const auto& [key, value] : SettingsKeys(settings)) values[key] = value;
    return values;
  }
  // The key lines of the settings file in file order.
  Keys FileKeys() {
    Keys keys;
    std::u16string text = DecodeSjis(dir.Read("tmind.ini"));
    std::size_t start = 0;
    while (start < text.size()) {
      // Splits on CRLF only; a lone CR or LF stays inside a line.
      std::size_t end = text.find(u"\r\n", start);
      if (end == std::u16string::npos) end = text.size();
      std::u16string line = text.substr(start, end - start);
      // Lines with no '=' (the "[main]" header) are skipped; splitting at the first '=' keeps any
      // later '=' in the value.
      if (auto eq = line.find(u'='); eq != std::u16string::npos)
        keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
      // Skips the CRLF; after a last line with no CRLF, start becomes size + 2 and the loop ends.
      start = end + 2;
    }
    return keys;
  }

  TempDir dir;
  AppPaths paths;
  RecordingDialogs dialogs;
  FakeEventPump pump;
};

TEST_F(SettingsFileTest, FirstStartCreatesDataFolderAndWelcomesOnce) {
  std::vector<std::size_t> shown_at_pump;
  // Records how many dialogs had been shown at each pump, to check when events run relative to the
  // beep and the box.
  pump.on_pump = [&] { shown_at_pump.push_back(dialogs.shown.size()); };

  LoadedSettings loaded = Load();

  EXPECT_TRUE(loaded.first_start);
  EXPECT_TRUE(fs::is_directory(dir.path() / "data"));
  std::u16string welcome;
  for (auto line : kWelcomeLines)
    welcome += (welcome.empty() ? u"" : u"\r\n") + std::u16string(line);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Kind::Beep);
  EXPECT_EQ(dialogs.shown[1].title, u"Threadminder");
  EXPECT_EQ(dialogs.shown[1].icon, DialogIcon::Information);
  EXPECT_EQ(dialogs.shown[1].text, welcome);
  // Events run before the beep and again after the box.
  EXPECT_EQ(shown_at_pump, (std::vector<std::size_t>{0, 2}));

  // The first load created the data folder, so by the rule tested next this load is not a first
  // start and shows nothing.
  RecordingDialogs again;
  LoadedSettings second = LoadSettings(paths, again, pump);
  EXPECT_FALSE(second.first_start);
  EXPECT_TRUE(again.shown.empty());
}

TEST_F(SettingsFileTest, OnlyBothMissingCountsAsFirstStart) {
  struct Case {
    bool ini, data;
  };
  // Each case gets its own TempDir, leaving the fixture's folder untouched; the three cases cover
  // every combination except both missing.
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    TempDir other;
    AppPaths other_paths = MakeAppPaths(other.dir());
    if (c.ini) other.Write("tmind.ini", "[main]\r\n");
    if (c.data) fs::create_directory(other.path() / "data");
    RecordingDialogs quiet;
    LoadedSettings loaded = LoadSettings(other_paths, quiet, pump);
    EXPECT_FALSE(loaded.first_start) << c.ini << c.data;
    EXPECT_TRUE(quiet.shown.empty()) << c.ini << c.data;
    // A missing data folder is not created outside the first start.
    EXPECT_EQ(fs::exists(other.path() / "data"), c.data);
    // outfile defaults to home + "data/" whether or not the folder exists.
    EXPECT_EQ(loaded.settings.outfile, other.dir() + u"data/");
  }
}

TEST_F(SettingsFileTest, MissingKeysGiveTheDefaultsInWriteOrder) {
  const Keys expected = {
      {u"url1", kDefaultUrl1},
      {u"url2", u""},
      {u"from", u"1"},
      {u"to", u"100"},
      {u"ip", u"192.168.0.1"},
      {u"port", u"8080"},
      {u"timeout", u"15"},
      {u"retry", u"100"},
      {u"outfile", dir.dir() + u"data/"},
      {u"log", u"0"},
      {u"bbs_file", u""},
      {u"out_file", u""},
      {u"read", u"0"},
      {u"maxmsg", u"1"},
      {u"topictofilename", u"1"},
      {u"devide", u"0"},
      {u"devidecnt", u"1000"},
      {u"proxy", u"0"},
      {u"error", u"1"},
      {u"devidekind", u"0"},
      {u"devidedatekind", u"0"},
      {u"devidefilesize", u"1000"},
      {u"createtitleindex", u"0"},
      {u"nooutblank", u"0"},
  };
  LoadedSettings loaded = Load();
  EXPECT_EQ(SettingsKeys(loaded.settings), expected);
  // Checks the shape of kDefaultUrl1 without pinning its full value: it ends in "mid=" and
  // contains each listed query key.
  EXPECT_TRUE(std::u16string_view(kDefaultUrl1).ends_with(u"mid="));
  for (auto key : {u".mm=", u"action=", u"board=", u"tid=", u"sid="})
    EXPECT_NE(std::u16string_view(kDefaultUrl1).find(key), std::u16string_view::npos)
        << ToUtf8(key);
}

TEST_F(SettingsFileTest, ValuesAControlCannotHoldFallBackToTheDefault) {
  struct Case {
    const char16_t* key;
    const char16_t* stored;
    const char16_t* restored;
  };
  // Numbers are read from a leading number and rounded: "1.6" and "2x" give 2, " 0.4" gives 0, and
  // "-.4" gives 0 even though topictofilename defaults to 1. Out-of-range choices revert to the
  // default ("3" for proxy gives 0, "2" for maxmsg gives 1), while text keys such as timeout keep
  // " 15x " verbatim.
  const Case cases[] = {
      {u"proxy", u"2", u"2"},           {u"proxy", u"3", u"0"},
      {u"proxy", u"-1", u"0"},          {u"error", u"7", u"1"},
      {u"error", u"0", u"0"},           {u"devidekind", u"1.6", u"2"},
      {u"devidekind", u"2x", u"2"},     {u"devidedatekind", u"3", u"0"},
      {u"devidedatekind", u"2", u"2"},  {u"maxmsg", u"0", u"0"},
      {u"maxmsg", u"2", u"1"},          {u"maxmsg", u"x", u"1"},
      {u"maxmsg", u"", u"1"},           {u"read", u"1", u"1"},
      {u"devide", u"1x", u"1"},         {u"log", u" 1 ", u"1"},
      {u"nooutblank", u"-1", u"0"},     {u"topictofilename", u"0", u"0"},
      {u"timeout", u" 15x ", u" 15x "}, {u"read", u"1abc", u"1"},
      {u"devide", u" 0.4", u"0"},       {u"topictofilename", u"-.4", u"0"},
  };
  // With the data folder present, no load here is a first start; each file holds one key, so every
  // other key takes its default.
  fs::create_directory(dir.path() / "data");
  for (const auto& c : cases) {
    WriteIni(u"[main]\r\n" + std::u16string(c.key) + u"=" + c.stored + u"\r\n");
    EXPECT_EQ(Values(Load().settings)[c.key], c.restored)
        << ToUtf8(c.key) << "=" << ToUtf8(c.stored);
  }
}

TEST_F(SettingsFileTest, SaveWritesEveryKeyInOrderAndLoadsBack) {
  // In the loaded lists, b.bbs sits at board index 1 and t.out at output index 0, as the checks on
  // written[10] and written[11] confirm.
  dir.Write("a.bbs", "[basic]\r\nname=A\r\n");
  dir.Write("b.bbs", "[basic]\r\nname=B\r\n");
  dir.Write("t.out", "[basic]\r\nname=T\r\n");
  LoadedSettings first = Load();
  MainSettings s = first.settings;
  s.url1 = u"http://127.0.0.1/t?mid=";
  s.url2 = u"&x=1";
  s.from = u"12";
  s.to = u"34";
  s.ip = u"proxy.local";
  s.port = u"3128";
  s.timeout = u"30";
  s.retry = u"5";
  // A non-ASCII path has to survive the Shift-JIS round trip.
  s.outfile = u"/out/話題.html";
  s.proxy = 2;
  s.error = 0;
  s.log = true;
  s.read = true;
  s.maxmsg = false;
  s.topictofilename = false;
  s.devide = true;
  s.devidecnt = u"50";
  s.devidekind = 1;
  s.devidedatekind = 2;
  s.devidefilesize = u"200";
  s.createtitleindex = true;
  s.nooutblank = true;
  s.board = first.boards.entries[1];
  s.output = first.outputs.entries[0];

  ASSERT_TRUE(SaveSettings(paths.settings_path, s));

  const Keys written = FileKeys();
  EXPECT_EQ(written, SettingsKeys(s));
  const char16_t* order[] = {u"url1",
                             u"url2",
                             u"from",
                             u"to",
                             u"ip",
                             u"port",
                             u"timeout",
                             u"retry",
                             u"outfile",
                             u"log",
                             u"bbs_file",
                             u"out_file",
                             u"read",
                             u"maxmsg",
                             u"topictofilename",
                             u"devide",
                             u"devidecnt",
                             u"proxy",
                             u"error",
                             u"devidekind",
                             u"devidedatekind",
                             u"devidefilesize",
                             u"createtitleindex",
                             u"nooutblank"};
  ASSERT_EQ(written.size(), std::size(order));
  for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i].first, order[i]);
  // Indices 10 and 11 are bbs_file and out_file; they store the definition file names, not the
  // [basic] names.
  EXPECT_EQ(written[10].second, u"b.bbs");
  EXPECT_EQ(written[11].second, u"t.out");

  // On reload, the board is found by file name: selected becomes 1 and the name "B" is read from
  // b.bbs.
  LoadedSettings again = Load();
  EXPECT_EQ(SettingsKeys(again.settings), SettingsKeys(s));
  EXPECT_EQ(again.settings.board.file, u"b.bbs");
  EXPECT_EQ(again.settings.board.name, u"B");
  EXPECT_EQ(again.boards.selected, 1);
  EXPECT_EQ(again.settings.bbs_file, u"b.bbs");
}

// On save, each CR and each LF in a value becomes a space: "a\r\nb" comes back as "a  b", and
// "[other]" cannot start a new section, so there are still 24 keys.
TEST_F(SettingsFileTest, SavedValuesNeverSpanLines) {
  MainSettings s = Load().settings;
  s.url2 = u"a\r\nb";
  s.from = u"1\n[other]\r";
  ASSERT_TRUE(SaveSettings(paths.settings_path, s));
  const Keys written = FileKeys();
  ASSERT_EQ(written.size(), 24u);
  const MainSettings back = Load().settings;
  EXPECT_EQ(back.url2, u"a  b");
  EXPECT_EQ(back.from, u"1 [other] ");
}

TEST_F(SettingsFileTest, OptionWithNoSelectionIsNotWritten) {
  MainSettings s = Load().settings;
  // Both values are outside their options, so SettingsKeys drops those two keys: 24 − 2 = 22.
  s.proxy = -1;
  s.devidekind = 3;
  Keys keys = SettingsKeys(s);
  EXPECT_EQ(keys.size(), 22u);
  for (const auto& [key, value] : keys) {
    EXPECT_NE(key, u"proxy");
    EXPECT_NE(key, u"devidekind");
  }
}

TEST(MainWindowCaptionTest, NameAndVersionWithoutSpace) {
  EXPECT_EQ(MainWindowCaption(), u"Threadminder ver0.26");
}

}  // namespace
}  // namespace threadminder
