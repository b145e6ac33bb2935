/*
 * Answers --help and usage errors around CLI11's own parsing. It scans the raw arguments for help
 * requests and --home, reads the settings --help should show, names an unknown command along with
 * a close suggestion or the full list, and prints usage errors that point at the right --help.
 * EditDistance ranks command names for the suggestion.
 */
#include "cli/command_line_help.h"

#include <algorithm>
#include <ostream>

#include "app/app_dir.h"
#include "app/settings_file.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

// Letters to change, add or remove to turn one word into the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Levenshtein distance kept in one rolling row: row[j] holds the distance from a's first i
  // letters to b's first j, and diagonal keeps the previous row's row[j-1]. "historyy" to
  // "history" is 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return names;
}

}  // namespace

ShownSettings SettingsForHelp(const std::optional<std::string>& home_argument) {
  ShownSettings shown;
  std::optional<std::u16string> home;
  if (home_argument) home = FromUtf8(*home_argument);
  const std::u16string app_dir = ResolveAppDir(home);
  if (app_dir.empty()) {
    // With no home folder the defaults are built for a placeholder path and settings_path and home
    // stay empty, so every shown value reads "default:" and the footer says none was found.
    shown.settings = DefaultSettings(MakeAppPaths(u"HOME/")).settings;
    return shown;
  }
  const AppPaths paths = MakeAppPaths(app_dir);
  shown.settings = RestoreSettings(paths).settings;
  shown.settings_path = paths.settings_path;
  shown.home = ToUtf8(app_dir);
  return shown;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  // args[0] is the program name; words after a lone "--" are values, so a "--help" there does not
  // count.
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "-h" || args[i] == "--help") return true;
  }
  return false;
}

std::optional<std::string> HomeArgument(const std::vector<std::string>& args) {
  std::optional<std::string> home;
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    // Both forms are accepted and the last one given wins; a trailing "--home" with nothing after
    // it is ignored.
    if (args[i] == "--home" && i + 1 < args.size()) home = args[++i];
    if (args[i].starts_with("--home=")) home = args[i].substr(7);
  }
  return home;
}

std::optional<std::string> UnknownCommand(const CLI::App& app,
                                          const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    // The value after --home is skipped, so in "--home dir run" the word checked is "run".
    if (word == "--home") {
      ++i;
      continue;
    }
    if (word.starts_with("-")) continue;
    // Only the first word not starting with "-" is checked; when it names a command there is
    // nothing to report.
    const std::vector<std::string> names = CommandNames(app);
    if (std::find(names.begin(), names.end(), word) != names.end()) return std::nullopt;
    std::string text = "unknown command '" + word + "'";
    const auto nearest = std::min_element(names.begin(), names.end(), [&](auto& a, auto& b) {
      return EditDistance(word, a) < EditDistance(word, b);
    });
    // A name within two edits is offered, else every command is listed; "histroy" is two edits
    // from "history" and gets the suggestion.
    if (nearest != names.end() && EditDistance(word, *nearest) <= 2) {
      text += "; did you mean '" + *nearest + "'?";
    } else {
      std::string list;
      for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
      text += " (commands: " + list + ")";
    }
    return text;
  }
  return std::nullopt;
}

void PrintUsageError(const CLI::App& app, std::string_view what, std::ostream& err) {
  std::string command;
  // The last parsed command names the hint, as in "Try 'tmind history --help'."; with none parsed
  // the hint is for tmind itself.
  for (const CLI::App* parsed : app.get_subcommands()) command = " " + parsed->get_name();
  err << "tmind: " + std::string(what) + "\n" + "Try 'tmind" + command + " --help'.\n";
}

}  // namespace threadminder
