#pragma once

#include <string>

#include "harvest/run_journal.h"
#include "harvest/run_state.h"

namespace threadminder {

// How the files of an interrupted run were brought back.
struct FilesRestored {
  RunCondition condition;  // a file that could not be changed, with its path and the reason
  // A file shorter than the journal says (a power loss took its end): it is left as it is, and
  // so are the history and the settings.
  std::u16string short_file;
};

// Cuts the output and index files back to the journaled state: the file being written ends
// after the last complete message, closed with its footer slot; a file the run was entering is
// as it was before (removed when the run had made it). Safe to repeat.
FilesRestored RestoreJournaledFiles(const RunJournal& journal);

}  // namespace threadminder
