#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "cli/terminal_dialogs.h"
#include "update/update_check.h"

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

enum class TmindCommand { Run, History, View, Update };

// What `tmind history` does: list, or act on entry `number` as the list numbers them.
enum class HistoryAction { List, Detail, Set, Delete, Comment };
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
};

// The option that asks for the action: "--detail", "--set", "--delete", "--comment".
const char* HistoryOptionName(HistoryAction action);

// Parses tmind's command line. Returns the exit status when the program should end here
// (--help, --version, a usage error, each already printed), else nullopt with `options` filled.
std::optional<int> ParseTmindCommandLine(const std::vector<std::string>& args,
                                         TmindOptions& options, std::ostream& out,
                                         std::ostream& err);

// Applies the field options to the loaded settings, selecting the board and output type whose
// file matches --board / --type. False with `error` set on a value that cannot apply (no such
// definition file: the message lists the files there are). Relative --out paths are taken from
// the current folder.
bool ApplyFieldOptions(const FieldOptions& fields, LoadedSettings& loaded, std::string& error);

}  // namespace threadminder
