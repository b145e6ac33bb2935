#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "cli/terminal_dialogs.h"
#include "update/update_check.h"

namespace CLI {
class App;
}

namespace threadminder {

// The run's field options as typed (UTF-8); unset ones leave the saved setting alone.
struct FieldOptions {
  std::optional<std::string> url1, url2, from, to;
  std::optional<bool> newest;  // --newest / --no-newest (maxmsg)
  std::optional<std::string> board, type, out;
  std::optional<std::string> split;                                // count | date | size | off
  std::optional<std::string> split_count, split_date, split_size;  // N | day/week/month | KB
  std::optional<bool> index;       // --index / --no-index (createtitleindex)
  std::optional<bool> no_blank;    // --no-blank / --blank (nooutblank)
  std::optional<bool> topic_name;  // --topic-name / --no-topic-name (topictofilename)
  std::optional<std::string> timeout, retry;
  std::optional<std::string> proxy;  // system | direct | HOST:PORT
  std::optional<std::string> error;  // ask | ignore
};

enum class TmindCommand { Run, History, View, Update, Refresh, Settings };

// How much tmind writes besides errors: -q nothing, -v every status line without a terminal.
enum class Verbosity { Quiet, Normal, Verbose };

// What `tmind history` does: list, or act on entry `number` as the list numbers them.
enum class HistoryAction { List, Detail, Set, Delete, Comment, Follow, Unfollow };
struct HistoryOptions {
  HistoryAction action = HistoryAction::List;
  long long number = 0;  // 1 = the newest entry
  std::string comment;   // --comment's text (UTF-8)
};

struct TmindOptions {
  TmindCommand command = TmindCommand::Run;
  std::optional<std::string> home;
  AnswerMode answers = AnswerMode::Ask;
  FieldOptions fields;
  bool view = false;  // run: build the viewer's pages after a completed run and print the path
  bool open = false;  // run, view: also open that file
  HistoryOptions history;
  UpdateKinds update_kinds = UpdateKinds::Both;  // update: --bbs, --out, --both
  std::vector<long long> refresh_numbers;        // refresh: entries as `tmind history` numbers them
  Verbosity verbosity = Verbosity::Normal;
  std::optional<std::string> message_url;  // run URL: split into url1 / url2 by its board
  std::optional<bool> append;              // run: --append / --no-append
  bool reset = false;                      // settings --reset
};

// The option that asks for the action: "--detail", "--set", "--delete", "--comment", "--follow",
// "--unfollow".
const char* HistoryOptionName(HistoryAction action);

// Parses tmind's command line. Returns the exit status when the program should end here
// (--help, --version, a usage error, each already printed), else nullopt with `options` filled.
std::optional<int> ParseTmindCommandLine(const std::vector<std::string>& args,
                                         TmindOptions& options, std::ostream& out,
                                         std::ostream& err);
// Builds the same definition and hands it to `inspect` instead of reading a command line: the
// manual page and the completion script are written from it.
void InspectTmindCommandLine(const std::function<void(CLI::App&)>& inspect);

// Applies the field options to the loaded settings, selecting the board and output type whose
// file matches --board / --type. False with `error` set on a value that cannot apply (no such
// definition file: the message lists the files there are). Relative --out paths are taken from
// the current folder.
bool ApplyFieldOptions(const FieldOptions& fields, LoadedSettings& loaded, std::string& error);

}  // namespace threadminder
