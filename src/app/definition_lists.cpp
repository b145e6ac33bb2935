/*
 * Turns the board (*.bbs) and output (*.out) definition files of a home folder into drop-down
 * lists. ListFiles gathers the names in sorted order, the Scan functions read each file's [basic]
 * keys with fallbacks, and the Fill functions add one shown line per entry and pick the entry
 * named in tmind.ini. A filled list never has zero entries, so entries.at(selected) is always
 * valid.
 */
#include "app/definition_lists.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/section_file.h"
#include "text/path_text.h"
#include "text/search.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

// Shown for a definition file whose [basic] section gives no name.
constexpr std::u16string_view kUnknownName = u"？？？";

// Names of the plain files of `folder` with the extension, in code-unit order.
std::vector<std::u16string> ListFiles(std::u16string_view folder, std::u16string_view ext) {
  std::vector<std::u16string> names;
  std::error_code ec;
  // A folder that cannot be opened or read ends the loop, giving the names gathered so far.
  for (fs::directory_iterator it(ToPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_error;
    if (it->is_directory(kind_error)) continue;
    std::u16string name = FromPath(it->path().filename());
    if (HasExtension(name, ext)) names.push_back(std::move(name));
  }
  // The sorted order decides which file is index 0, the selection when nothing saved matches.
  std::stable_sort(names.begin(), names.end());
  return names;
}

std::u16string WithSlash(std::u16string_view folder) {
  std::u16string text(folder);
  if (text.empty() || text.back() != u'/') text += u'/';
  return text;
}

template <typename Entry>
void SetPlaceholder(DefinitionList<Entry>& list, std::u16string_view line) {
  // One blank entry and one line keep entries and lines the same length and index 0 valid.
  list.entries.assign(1, Entry{});
  list.lines.assign(1, std::u16string(line));
  list.selected = 0;
}

}  // namespace

bool HasExtension(std::u16string_view name, std::u16string_view ext) {
  std::u16string suffix = u"." + std::u16string(ext);
  std::u16string_view tail = name;
  // Only the last suffix.size() units are compared, ignoring ASCII case; a shorter name is
  // compared whole. Example: "A.BBS" with "bbs" compares ".BBS" to ".BBS" and matches, while "bbs"
  // alone does not.
  if (tail.size() > suffix.size()) tail = tail.substr(tail.size() - suffix.size());
  return ToUpperAscii(tail) == ToUpperAscii(suffix);
}

std::vector<BoardListEntry> ScanBoardFiles(std::u16string_view folder) {
  const std::u16string dir = WithSlash(folder);
  std::vector<BoardListEntry> list;
  for (auto& file : ListFiles(dir, u"bbs")) {
    const std::u16string path = dir + file;
    BoardListEntry entry;
    entry.name = ReadKey(path, u"basic", u"name", kUnknownName);
    entry.url = ReadKey(path, u"basic", u"url", u"");
    entry.msgurl = ReadKey(path, u"basic", u"msgurl", u"");
    entry.msgstr = ReadKey(path, u"basic", u"msgstr", u"");
    entry.first_msgno = ReadKey(path, u"basic", u"first_msgno", u"1");
    entry.file = std::move(file);
    list.push_back(std::move(entry));
  }
  return list;
}

std::vector<OutputListEntry> ScanOutputFiles(std::u16string_view folder) {
  const std::u16string dir = WithSlash(folder);
  std::vector<OutputListEntry> list;
  for (auto& file : ListFiles(dir, u"out")) {
    const std::u16string path = dir + file;
    OutputListEntry entry;
    entry.name = ReadKey(path, u"basic", u"name", kUnknownName);
    entry.mark = ReadKey(path, u"basic", u"mark", u"html");
    entry.charset = ReadKey(path, u"basic", u"charset", u"");
    entry.file = std::move(file);
    list.push_back(std::move(entry));
  }
  return list;
}

DefinitionList<BoardListEntry> FillBoardList(std::u16string_view app_dir,
                                             std::u16string_view settings_path) {
  const std::u16string saved = ReadKey(settings_path, u"main", u"bbs_file", u"");
  DefinitionList<BoardListEntry> list;
  list.entries = ScanBoardFiles(app_dir);
  if (list.entries.empty()) {
    SetPlaceholder(list, u"掲示板設定ファイル(*.bbs)無し");
    return list;
  }
  constexpr std::u16string_view kPreferred = u"_yahoo.bbs";
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const std::u16string& file = list.entries[i].file;
    list.lines.push_back(list.entries[i].name);
    // With nothing saved, a file ending in _yahoo.bbs is chosen, else the exact saved name; with
    // no match the selection stays 0. Example: saved empty, files a_yahoo.bbs and b_yahoo.bbs, and
    // index 1 is selected.
    const bool preferred = std::u16string_view(file).ends_with(kPreferred) && saved.empty();
    // No break: the last match wins.
    if (preferred || saved == file) list.selected = static_cast<int>(i);
  }
  return list;
}

DefinitionList<OutputListEntry> FillOutputList(std::u16string_view app_dir,
                                               std::u16string_view settings_path) {
  const std::u16string saved = ReadKey(settings_path, u"main", u"out_file", u"");
  DefinitionList<OutputListEntry> list;
  list.entries = ScanOutputFiles(app_dir);
  if (list.entries.empty()) {
    SetPlaceholder(list, u"出力タイプ指定ファイル(*.out)無し");
    return list;
  }
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    list.lines.push_back(list.entries[i].name);
    // An exact, case-sensitive match on the file name, with no preferred file for outputs.
    if (list.entries[i].file == saved) list.selected = static_cast<int>(i);
  }
  return list;
}

}  // namespace threadminder
