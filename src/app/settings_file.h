#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_dir.h"
#include "app/definition_lists.h"
#include "app/main_settings.h"
#include "core/dialogs.h"
#include "core/event_pump.h"

namespace threadminder {

// Topic URL shown before the user has typed one: up to the message number.
inline constexpr char16_t kDefaultUrl1[] =
    u"http://messages.example.jp/bbs?.mm=GN&action=m&board=1000001&tid=example&sid=1000001&mid=";
inline constexpr char16_t kDefaultProxyAddress[] = u"192.168.0.1";

// What the main window's load step restores.
struct LoadedSettings {
  MainSettings settings;  // .board / .output hold the selected list entries
  DefinitionList<BoardListEntry> boards;
  DefinitionList<OutputListEntry> outputs;
  bool first_start = false;  // the welcome text was shown
};

// The load step: on the first start (no tmind.ini and no data folder) creates the data folder
// and shows the welcome text; restores every [main] key with its default (a value the control
// cannot hold gives the default); fills both definition lists and selects the saved entries.
// Loading the history is the caller's next step. A non-empty `welcome_closing` is one more line
// at the end of the welcome text (the command line names its own update command there).
LoadedSettings LoadSettings(const AppPaths& paths, Dialogs& dialogs, EventPump& pump,
                            std::u16string_view welcome_closing = {});
// The restore half of the load step alone: nothing is created, nothing is shown.
LoadedSettings RestoreSettings(const AppPaths& paths);
// What the load step restores when tmind.ini has no [main] keys: every default, and the lists'
// selection without a saved choice.
LoadedSettings DefaultSettings(const AppPaths& paths);

// The 24 [main] keys in the order they are written; bbs_file and out_file are the `file` of
// the selected entries. An option index outside 0..2 (none selected) is left out.
std::vector<std::pair<std::u16string, std::u16string>> SettingsKeys(const MainSettings& settings);
// The same into `keys`, reusing the strings already there (for a caller that asks often).
void AssignSettingsKeys(const MainSettings& settings,
                        std::vector<std::pair<std::u16string, std::u16string>>& keys);
// The unload step's settings half: every key in one atomic replace of tmind.ini. The caller
// saves the history first. False when the file could not be written, with the system's reason
// in `error`.
bool SaveSettings(std::u16string_view settings_path, const MainSettings& settings,
                  std::u16string* error = nullptr);
// SaveSettings that tells the user, with the path and the system's reason, when it failed.
bool SaveSettingsReported(std::u16string_view settings_path, const MainSettings& settings,
                          Dialogs& dialogs);

// "Threadminder ver0.26".
std::u16string MainWindowCaption();

}  // namespace threadminder
