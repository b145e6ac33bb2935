/*
 * Reads and writes the [main] section of tmind.ini as a MainSettings form and builds the two
 * definition lists beside it. LoadSettings detects a first start, greets the user, then restores
 * every key with its default; RestoreSettings rereads without the greeting. Writing goes through
 * VisitSettingsKeys, which fixes key order and values both for SettingsKeys, the full list
 * SaveSettings writes in one replace, and for AssignSettingsKeys, which updates an existing list
 * in place. MainSection turns stored text into option indices and check boxes, falling back to
 * defaults on values out of range.
 */
#include "app/settings_file.h"

#include <filesystem>
#include <system_error>

#include "core/app_info.h"
#include "core/profile_writer.h"
#include "core/save_report.h"
#include "core/section_file.h"
#include "text/number.h"
#include "text/path_text.h"
#include "text/same_text.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kWelcome =
    u"Threadminderをご利用いただきありがとうございます。\r\n"
    u"初回起動時はメニューから[最新バージョンチェック]-[両方チェック]を選択して\r\n"
    u"設定ファイルを最新のものに更新してください。\r\n"
    u"掲示板のデータが正常に取得出来ないなどのトラブルが発生した場合も\r\n"
    u"最新バージョンチェックを行えば直る事がありますのでお試しください。\r\n"
    u"トラブルが無くても定期的にチェックすることをお薦めします。\r\n"
    u"最新バージョンチェックを行っても解決しないトラブルを見つけた際はサポート掲示板へご一報下"
    u"さい。";

// An error while checking counts as absent.
bool Exists(std::u16string_view path) {
  std::error_code ec;
  return fs::exists(ToPath(path), ec);
}

// The text begins (after blanks, a sign) with a digit, or a point and a digit.
bool StartsWithNumber(std::u16string_view text) {
  // Only space, tab and line feed count as blanks. Examples: " -.5" and "+3x" start with a number;
  // "." and "abc" do not.
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; };
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  std::size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  while (i < text.size() && blank(text[i])) ++i;
  if (i < text.size() && text[i] == u'.') ++i;
  return i < text.size() && digit(text[i]);
}

class MainSection {
 public:
  // Holds only a view of the file name, so the text passed in must outlive the MainSection.
  explicit MainSection(std::u16string_view file) : file_(file) {}

  std::u16string Text(std::u16string_view key, std::u16string_view fallback) const {
    return ReadKey(file_, u"main", key, fallback);
  }
  // An option group or list index: the leading number rounded; outside 0..2 the default.
  int Index(std::u16string_view key, int fallback) const {
    // The fallback is passed as its own number text, so an absent key rounds back to it. Example:
    // "2.4" gives 2, while "5" or "-1" give the fallback. Unlike Check, no leading-number test is
    // made first.
    const std::u16string value = Text(key, FormatNumber(fallback));
    const int index = RoundToWhole<int>(ReadNumber(value));
    return index >= 0 && index <= 2 ? index : fallback;
  }
  // A check box: the leading number rounded ("1abc" is 1); 0 or 1, else the default, as is a
  // text without any number.
  bool Check(std::u16string_view key, bool fallback) const {
    const std::u16string value = Text(key, fallback ? u"1" : u"0");
    // Text with no leading number, such as "abc", keeps the default instead of being read; "1abc"
    // and " 0.6" go on to be rounded.
    if (!StartsWithNumber(value)) return fallback;
    const int number = RoundToWhole<int>(ReadNumber(value));
    // Example: "2" is neither 0 nor 1, so the fallback stands.
    return number == 0 || number == 1 ? number == 1 : fallback;
  }

 private:
  std::u16string_view file_;
};

void ShowWelcome(const AppPaths& paths, Dialogs& dialogs, EventPump& pump,
                 std::u16string_view closing) {
  std::error_code ignored;  // no message is defined for a data folder that cannot be made
  // Once the data folder exists, later starts no longer count as first ones, even if the settings
  // file is never saved.
  fs::create_directory(ToPath(paths.data_dir), ignored);
  pump.PumpEvents();
  dialogs.Beep();
  std::u16string text(kWelcome);
  // The caller's closing text, when given, follows the welcome on its own line.
  if (!closing.empty()) text += u"\r\n" + std::u16string(closing);
  dialogs.ShowMessage(kAppName, DialogIcon::Information, text);
  pump.PumpEvents();
}

std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

// Every [main] key from `settings_file` with its default, and both lists with their selection.
LoadedSettings Restore(const AppPaths& paths, std::u16string_view settings_file) {
  LoadedSettings loaded;
  const MainSection main(settings_file);
  MainSettings& s = loaded.settings;
  s.url1 = main.Text(u"url1", kDefaultUrl1);
  s.url2 = main.Text(u"url2", u"");
  s.from = main.Text(u"from", u"1");
  s.to = main.Text(u"to", u"100");
  s.ip = main.Text(u"ip", kDefaultProxyAddress);
  s.port = main.Text(u"port", u"8080");
  s.timeout = main.Text(u"timeout", u"15");
  s.retry = main.Text(u"retry", u"100");
  s.outfile = main.Text(u"outfile", paths.data_dir + u"/");
  s.proxy = main.Index(u"proxy", 0);
  s.error = main.Index(u"error", 1);
  s.log = main.Check(u"log", false);
  s.read = main.Check(u"read", false);
  s.maxmsg = main.Check(u"maxmsg", true);
  s.topictofilename = main.Check(u"topictofilename", true);
  s.devide = main.Check(u"devide", false);
  s.devidecnt = main.Text(u"devidecnt", u"1000");
  s.devidekind = main.Index(u"devidekind", 0);
  s.devidedatekind = main.Index(u"devidedatekind", 0);
  s.devidefilesize = main.Text(u"devidefilesize", u"1000");
  s.createtitleindex = main.Check(u"createtitleindex", false);
  s.nooutblank = main.Check(u"nooutblank", false);
  // Kept as stored; the run uses board and output, set below from the lists, which read these keys
  // themselves.
  s.bbs_file = main.Text(u"bbs_file", u"");
  s.out_file = main.Text(u"out_file", u"");

  loaded.boards = FillBoardList(paths.app_dir, settings_file);
  loaded.outputs = FillOutputList(paths.app_dir, settings_file);
  // at() cannot throw here: each Fill function returns at least one entry and selects only an
  // index it filled, or 0.
  s.board = loaded.boards.entries.at(loaded.boards.selected);
  s.output = loaded.outputs.entries.at(loaded.outputs.selected);
  return loaded;
}

}  // namespace

LoadedSettings LoadSettings(const AppPaths& paths, Dialogs& dialogs, EventPump& pump,
                            std::u16string_view welcome_closing) {
  // Tested before ShowWelcome, which creates the data folder and would make the test false.
  // StartUp uses the same test and creates neither the file nor the folder tested here, so both
  // see the same first start.
  const bool first_start = !Exists(paths.settings_path) && !Exists(paths.data_dir);
  if (first_start) ShowWelcome(paths, dialogs, pump, welcome_closing);
  LoadedSettings loaded = Restore(paths, paths.settings_path);
  loaded.first_start = first_start;
  return loaded;
}

LoadedSettings RestoreSettings(const AppPaths& paths) {
  return Restore(paths, paths.settings_path);
}

LoadedSettings DefaultSettings(const AppPaths& paths) { return Restore(paths, u""); }

namespace {

// Calls `key_value(key, value)` for each [main] key in the order they are written.
template <typename KeyValue>
void VisitSettingsKeys(const MainSettings& s, KeyValue&& key_value) {
  const std::pair<std::u16string_view, std::u16string_view> texts[] = {
      {u"url1", s.url1},       {u"url2", s.url2},   {u"from", s.from},
      {u"to", s.to},           {u"ip", s.ip},       {u"port", s.port},
      {u"timeout", s.timeout}, {u"retry", s.retry}, {u"outfile", s.outfile},
  };
  for (const auto& [key, value] : texts) key_value(key, value);
  key_value(u"log", Flag(s.log));
  // The selected entries' file names are written, not bbs_file and out_file as read.
  key_value(u"bbs_file", s.board.file);
  key_value(u"out_file", s.output.file);
  key_value(u"read", Flag(s.read));
  key_value(u"maxmsg", Flag(s.maxmsg));
  key_value(u"topictofilename", Flag(s.topictofilename));
  key_value(u"devide", Flag(s.devide));
  key_value(u"devidecnt", s.devidecnt);
  // An option group with no selection writes nothing.
  const std::pair<std::u16string_view, int> options[] = {
      {u"proxy", s.proxy}, {u"error", s.error}, {u"devidekind", s.devidekind}};
  for (const auto& [key, index] : options) {
    if (index >= 0 && index <= 2) key_value(key, FormatNumber(index));
  }
  key_value(u"devidedatekind", FormatNumber(s.devidedatekind));
  key_value(u"devidefilesize", s.devidefilesize);
  key_value(u"createtitleindex", Flag(s.createtitleindex));
  key_value(u"nooutblank", Flag(s.nooutblank));
}

}  // namespace

std::vector<std::pair<std::u16string, std::u16string>> SettingsKeys(const MainSettings& s) {
  std::vector<std::pair<std::u16string, std::u16string>> keys;
  // The most keys VisitSettingsKeys gives: 17 before the option groups, up to 3 of them, and 4
  // after, 24 in all.
  keys.reserve(24);
  VisitSettingsKeys(s, [&](std::u16string_view key, std::u16string_view value) {
    keys.emplace_back(key, value);
  });
  return keys;
}

void AssignSettingsKeys(const MainSettings& s,
                        std::vector<std::pair<std::u16string, std::u16string>>& keys) {
  std::size_t count = 0;
  VisitSettingsKeys(s, [&](std::u16string_view key, std::u16string_view value) {
    // Keys are matched by position: while the stored list keeps the same order, each entry stays
    // and only a value that differs under SameText is replaced. At the first key out of place the
    // rest is dropped and rebuilt. Example: 24 stored keys and a proxy of 3 replace "proxy" at
    // position 17 with "error", giving 23.
    if (count < keys.size() && SameText(keys[count].first, key)) {
      if (!SameText(keys[count].second, value)) keys[count].second = value;
    } else {
      keys.resize(count);
      keys.emplace_back(key, value);
    }
    ++count;
  });
  // Drops stored entries left after the last visited key.
  keys.resize(count);
}

bool SaveSettings(std::u16string_view settings_path, const MainSettings& settings,
                  std::u16string* error) {
  // One atomic replace rather than a write per key: a failure half way cannot leave a file
  // with some keys new and some old.
  return WriteProfileStrings(settings_path, u"main", SettingsKeys(settings), error);
}

bool SaveSettingsReported(std::u16string_view settings_path, const MainSettings& settings,
                          Dialogs& dialogs) {
  std::u16string error;
  if (SaveSettings(settings_path, settings, &error)) return true;
  // Tells the user, with the reason the write gave.
  ReportSaveFailure(dialogs, kSettingsNotSaved, settings_path, error);
  return false;
}

std::u16string MainWindowCaption() {
  return std::u16string(kAppName) + u" ver" + std::u16string(kAppVersion);
}

}  // namespace threadminder
