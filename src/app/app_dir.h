#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/dialogs.h"

namespace threadminder {

// Where the program keeps its files. Every folder text ends in "/" except `data_dir`.
struct AppPaths {
  std::u16string app_dir;        // tmind.ini, record.dat, *.bbs, *.out
  std::u16string settings_path;  // app_dir + "tmind.ini"
  std::u16string history_path;   // app_dir + "record.dat"
  std::u16string data_dir;       // app_dir + "data", the default folder of output files
};

// The program's folder: `home_option` (--home DIR), else $THREADMINDER_HOME, else
// $XDG_DATA_HOME/threadminder/ (~/.local/share/threadminder/ by default). Made absolute and
// ending in "/"; "" when no home folder can be found. Creates nothing.
std::u16string ResolveAppDir(const std::optional<std::u16string>& home_option);
AppPaths MakeAppPaths(std::u16string_view app_dir);

// The folder of the bundled definitions, <exe dir>/../share/threadminder/defs with links
// resolved (in a build tree a link to the sources' defs/); "" when it does not exist.
std::u16string FindBundledDefsDir();
// Copies every *.bbs and *.out file of `bundled_dir` into `app_dir` (existing files are kept);
// the number copied.
int CopyBundledDefinitions(std::u16string_view bundled_dir, std::u16string_view app_dir);

// Resolves and creates the program's folder and, at its first start (no settings file, no data
// folder), copies every bundled definition it lacks into it. Tells the user and gives nullopt when
// the folder cannot be made.
std::optional<AppPaths> StartUp(const std::optional<std::u16string>& home_option,
                                std::u16string_view bundled_defs_dir, Dialogs& dialogs);

}  // namespace threadminder
