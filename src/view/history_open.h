#pragma once

#include "core/dialogs.h"
#include "core/shell.h"
#include "history/history_store.h"

namespace threadminder {

// Opens what the entry wrote: its current (last) output file or the viewer's frame page beside
// it, whichever is newer (the output file only when strictly newer), with its default
// application, else in the text editor. False with a message when the output file name has no
// extension or neither file exists; false without one when nothing could be started.
bool OpenHistoryOutput(const HistoryEntry& entry, Dialogs& dialogs, Shell& shell);

// Opens url1 + last_msg_no + url2 with the default application. Only http:// and https://
// addresses are opened (record.dat can be edited by hand); a failure is not reported.
bool OpenHistoryTopic(const HistoryEntry& entry, Shell& shell);

// Opens the output folder (outfile up to its last "/") with the default application, else in
// the file manager; "開けませんでした" when neither starts.
bool OpenHistoryFolder(const HistoryEntry& entry, Dialogs& dialogs, Shell& shell);

}  // namespace threadminder
