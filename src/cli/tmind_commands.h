#pragma once

#include <iosfwd>
#include <string>

#include "app/main_settings.h"
#include "cli/cli_options.h"
#include "core/dialogs.h"
#include "core/event_pump.h"
#include "core/shell.h"
#include "history/history_store.h"

namespace threadminder {

// The terminal a command runs on.
struct CliContext {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool in_is_terminal = false;
  bool err_is_terminal = false;
};

// tmind run: the saved settings with the field options applied, one harvest run, the settings
// written back. The exit status of the run's ending.
int RunCommand(const TmindOptions& options, const CliContext& cli);
// tmind history: one numbered line per entry, newest first; with --detail, --set, --delete or
// --comment, that action on entry N of the list (exit 64 when there is no entry N).
int HistoryCommand(const TmindOptions& options, const CliContext& cli);
// tmind view: the viewer's pages for the saved output; prints the file to read.
int ViewCommand(const TmindOptions& options, const CliContext& cli);
// tmind update: the definition update check; prints the offered files as the download window
// lists them and downloads those chosen by --yes or at the terminal. 0 when up to date or all
// chosen files were installed, 3 when the check or a download failed or nothing was chosen.
int UpdateCommand(const TmindOptions& options, const CliContext& cli);
// tmind refresh: every followed topic (or the entries given) continued to its newest message;
// one summary line per topic.
int RefreshCommand(const TmindOptions& options, const CliContext& cli);
// tmind settings: the settings the next run starts from, one "name value" line each (UTF-8);
// with --reset every [main] key back to its default, after a question.
int SettingsCommand(const TmindOptions& options, const CliContext& cli);

// The viewer's choice for the form's output, printed to `out` (and opened when `open`).
// False when there is nothing to show (a message has said why).
bool PrintViewFile(MainSettings& form, bool open, Dialogs& dialogs, EventPump& pump, Shell& shell,
                   std::ostream& out);

// One history line: last run, title, URL, first..last message, output file, tab-separated.
std::string HistoryLine(const HistoryEntry& entry);

// The whole program; the exit status.
int TmindMain(int argc, char** argv);

}  // namespace threadminder
