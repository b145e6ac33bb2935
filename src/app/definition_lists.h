#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace threadminder {

// What the board list holds per *.bbs file ([basic] keys read when the list is filled).
struct BoardListEntry {
  std::u16string file, name, url, msgurl, msgstr, first_msgno;
};

// What the output type list holds per *.out file.
struct OutputListEntry {
  std::u16string file, name, mark;
  std::u16string charset = {};  // [basic] charset as written, "" when absent
};

// A filled list: the entries, the lines a drop-down shows and the entry to select. With no file
// of the kind there is one empty entry and the placeholder line.
template <typename Entry>
struct DefinitionList {
  std::vector<Entry> entries;
  std::vector<std::u16string> lines;
  int selected = 0;
};

bool HasExtension(std::u16string_view name, std::u16string_view ext);
std::vector<BoardListEntry> ScanBoardFiles(std::u16string_view folder);
std::vector<OutputListEntry> ScanOutputFiles(std::u16string_view folder);
// `app_dir` ends in "/"; the saved selection is read from the settings file.
DefinitionList<BoardListEntry> FillBoardList(std::u16string_view app_dir,
                                             std::u16string_view settings_path);
DefinitionList<OutputListEntry> FillOutputList(std::u16string_view app_dir,
                                               std::u16string_view settings_path);

}  // namespace threadminder
