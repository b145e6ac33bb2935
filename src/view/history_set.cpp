/*
 * Puts a history entry back into the main window's settings and finds the entry's board and output
 * type in their definition lists. SetHistoryToMain starts from a copy of the current settings and
 * selections and overwrites the text fields. Check boxes and option indexes go through SetCheck
 * and SetIndex, which ignore values the control cannot hold. FindFile gives the first matching
 * list index and is shared with OutputTypeName.
 */
#include "view/history_set.h"

#include <cstddef>

#include "text/number.h"

namespace threadminder {
namespace {

// Index of the first entry read from `file`; -1 when none. The placeholder of a list without
// files has no file and matches nothing.
template <typename Entry>
int FindFile(const DefinitionList<Entry>& list, std::u16string_view file) {
  if (file.empty()) return -1;
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    if (list.entries[i].file == file) return static_cast<int>(i);
  }
  return -1;
}

// The whole number a control is given: the leading number, rounded.
int ControlValue(std::u16string_view value) { return RoundToWhole<int>(ReadNumber(value)); }

void SetCheck(bool& check, std::u16string_view value) {
  const int number = ControlValue(value);
  // E.g. "0.6" rounds to 1 and checks the box; "2" leaves it as it was.
  if (number == 0 || number == 1) check = number == 1;
}

void SetIndex(int& index, std::u16string_view value) {
  const int number = ControlValue(value);
  // Only 0, 1 and 2 are taken; e.g. "3" keeps the current option.
  if (number >= 0 && number <= 2) index = number;
}

}  // namespace

HistorySetResult SetHistoryToMain(const HistoryEntry& e, const MainSettings& settings,
                                  const DefinitionList<BoardListEntry>& boards,
                                  const DefinitionList<OutputListEntry>& outputs) {
  // Starts from the current selections, so an unmatched board or output keeps its own.
  HistorySetResult result{settings, boards.selected, outputs.selected};
  MainSettings& s = result.settings;
  s.url1 = e.url1;
  s.url2 = e.url2;
  // E.g. last_msg_no "120" gives from and to "121".
  s.from = FormatNumber(ReadNumber(e.last_msg_no) + 1);
  s.to = s.from;
  SetCheck(s.maxmsg, e.maxmsg);
  s.outfile = e.outfile;
  SetCheck(s.topictofilename, e.topictofilename);
  SetCheck(s.devide, e.devide);
  s.devidecnt = e.devidecnt;
  // The selection, the board and bbs_file change together so they stay in step.
  if (const int board = FindFile(boards, e.bbs_file); board >= 0) {
    result.board_selected = board;
    s.board = boards.entries[static_cast<std::size_t>(board)];
    s.bbs_file = s.board.file;
  }
  if (const int output = FindFile(outputs, e.out_file); output >= 0) {
    result.output_selected = output;
    s.output = outputs.entries[static_cast<std::size_t>(output)];
    s.out_file = s.output.file;
  }
  SetCheck(s.createtitleindex, e.createtitleindex);
  SetCheck(s.nooutblank, e.nooutblank);
  SetIndex(s.devidekind, e.devidekind);
  SetIndex(s.devidedatekind, e.devidedatekind);
  s.devidefilesize = e.devidefilesize;
  return result;
}

std::optional<std::u16string> OutputTypeName(const DefinitionList<OutputListEntry>& outputs,
                                             std::u16string_view out_file) {
  const int index = FindFile(outputs, out_file);
  if (index < 0) return std::nullopt;
  return outputs.entries[static_cast<std::size_t>(index)].name;
}

}  // namespace threadminder
