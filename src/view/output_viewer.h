#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/main_settings.h"
#include "core/dialogs.h"
#include "core/event_pump.h"
#include "core/shell.h"

namespace threadminder {

// Decides what the viewer shows for the form's output: the output file itself when neither
// splitting nor the title index is on, else builds the list page (splitting on) and the frame
// page beside the output and gives the frame page. May append the output type's extension to
// `form.outfile`. nullopt when it stopped with a message, or when the folder search was aborted.
std::optional<std::u16string> PrepareViewFile(MainSettings& form, Dialogs& dialogs,
                                              EventPump& pump);

// Opens a file the viewer chose: text kinds (.dat .txt .csv .tab .asc) in the text editor, HTML
// (.htm .html) with the default application. False with a message when the file is missing or
// of another kind, or when nothing could be started.
bool OpenViewFile(std::u16string_view path, Dialogs& dialogs, Shell& shell);

// The View command: PrepareViewFile, then OpenViewFile. Nothing is opened after an abort.
void Command_View_Click(MainSettings& form, Dialogs& dialogs, EventPump& pump, Shell& shell);

}  // namespace threadminder
