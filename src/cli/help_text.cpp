/*
 * Builds what tmind --help prints beyond CLI11's defaults. DescribeForHelp installs one shared
 * TmindFormatter on the app and on each command, DescribeOptions rewrites each option's kind and
 * description from the option table and the shown settings, and Footer appends the examples,
 * environment variables, home folder and exit statuses. KindOf and ShownValue supply pieces of
 * those option lines. The exit status rows match the values in exit_status.h.
 */
#include "cli/help_text.h"

#include <memory>

#include "cli/option_table.h"

namespace threadminder {
namespace {

std::string Rows(const std::string& title, const HelpRows& rows) {
  std::string text = title + ":\n";
  for (const auto& [name, meaning] : rows) {
    std::string line = "  " + name;
    // Names are padded to 28 letters (column 30 with the indent) so meanings line up; a name of 28
    // letters or more takes its own line and the meaning starts at column 30 below it. "--from
    // number" (13 letters) gets 15 spaces.
    line += name.size() < 28 ? std::string(28 - name.size(), ' ')
                             : std::string("\n") + std::string(30, ' ');
    text += line + meaning + "\n";
  }
  return text;
}

std::string Footer(std::string_view command, const ShownSettings& shown) {
  std::string text;
  const HelpRows examples = CommandExamples(command);
  // Only commands with examples get an Examples section; Environment, the home folder and Exit
  // status appear in every footer.
  if (!examples.empty()) text += Rows("Examples", examples) + "\n";
  text += Rows("Environment", EnvironmentVariables()) + "\n";
  text += "Home folder: " + (shown.home.empty() ? std::string("(none found)") : shown.home) +
          "\n  tmind.ini, record.dat, the *.bbs and *.out definitions, data/ for output\n\n";
  text += Rows("Exit status", ExitStatuses());
  return text;
}

void DescribeOptions(CLI::App& command, const ShownSettings& shown) {
  // The top-level app has no parent and is looked up in the option table under the command name
  // "".
  const std::string name = command.get_parent() == nullptr ? "" : command.get_name();
  for (CLI::Option* option : command.get_options()) {
    std::string option_name = option->get_name(false, true);
    // CLI11 joins all of an option's names with commas, as in "-q,--quiet"; the table is keyed by
    // the last of them.
    if (const auto comma = option_name.find(','); comma != std::string::npos) {
      option_name = option_name.substr(option_name.rfind(',') + 1);
    }
    // A positional is looked up by its positional name instead.
    if (option->get_positional()) option_name = option->get_name(true, false);
    // The second of a pair of switches says what it undoes.
    if (option->get_description().empty() && !option->get_excludes().empty()) {
      // The first excluded option names what this switch undoes, for example "the opposite of
      // --newest" beside --no-newest.
      option->description("the opposite of " +
                          (*option->get_excludes().begin())->get_name(false, true));
    }
    const OptionFacts* facts = FindOptionFacts(name, option_name);
    // An option with no table entry keeps CLI11's own description and kind.
    if (facts == nullptr) continue;
    // A kind already set through option_text is kept rather than replaced by the table's.
    if (!facts->kind.empty() && option->get_option_text().empty()) {
      option->type_name(std::string(facts->kind));
    }
    const std::string value = ShownValue(facts->setting, shown);
    if (!value.empty()) option->description(option->get_description() + " " + value);
  }
}

}  // namespace

HelpRows CommandExamples(std::string_view command) {
  if (command == "run") {
    return {
        {"tmind run 'https://board.example/read?tid=7&mid=25'",
         "recognise the board, split the URL and fetch from the first message"},
        {"tmind run --append", "go on where the last run stopped, adding to its file"},
        {"tmind run --from 1 --to 200 --out ~/topic.html", "a range into one file"},
        {"tmind run -q --yes --view", "unattended: only errors, then the page to read"},
    };
  }
  if (command == "history") {
    return {{"tmind history", "the topics fetched, newest first"},
            {"tmind history --set 2 && tmind run --append", "continue the second topic listed"}};
  }
  if (command == "view") return {{"tmind view --open", "build the reading pages and open them"}};
  if (command == "update") return {{"tmind update --both --yes", "fetch the newest definitions"}};
  if (command == "settings") {
    return {{"tmind settings", "what the next run uses"},
            {"tmind settings --reset --yes", "back to the defaults"}};
  }
  if (command == "refresh") return {{"tmind refresh", "continue every followed topic"}};
  if (command.empty()) {
    return {{"tmind run URL", "fetch a topic from its message URL"},
            {"tmind run --help", "the options of one command"}};
  }
  return {};
}

const HelpRows& EnvironmentVariables() {
  // Built once on first use, so the returned reference stays valid for the rest of the run;
  // ExitStatuses below works the same way.
  static const HelpRows rows = {
      {"THREADMINDER_HOME", "the home folder when --home is not given"},
      {"XDG_DATA_HOME", "without both, the home is $XDG_DATA_HOME/threadminder/"},
      {"THREADMINDER_SITE_URL", "the support site that `tmind update` asks"},
      {"http_proxy, https_proxy, no_proxy", "the proxy of --proxy system"},
      {"VISUAL, EDITOR", "the text editor --open uses for text output on a terminal"},
  };
  return rows;
}

const HelpRows& ExitStatuses() {
  static const HelpRows rows = {
      {"0", "completed, or nothing new to fetch"},
      {"1",
       "the home folder, an output file or the settings and history could not be used or "
       "saved; view: no output to show"},
      {"2",
       "refused by a check before anything was fetched, or another run holds the home "
       "(tmind.ini keeps what it had)"},
      {"3", "stopped: cancelled, a No to a question, newest number missing, fetch given up"},
      {"4", "aborted from the error question (中止)"},
      {"64", "usage error: an unknown command or option, or a bad option value"},
      {"130", "a second Ctrl-C"},
  };
  return rows;
}

std::string KindOf(const CLI::Option& option) {
  // An explicit option_text wins; a switch (type size 0) has no kind at all.
  if (!option.get_option_text().empty()) return option.get_option_text();
  if (option.get_type_size() == 0) return {};
  std::string kind = option.get_type_name();
  // CLI11 appends the allowed choices after ":{"; cutting there keeps only the kind word.
  return kind.substr(0, kind.find(":{"));
}

std::string TmindFormatter::make_option_opts(const CLI::Option* option) const {
  const std::string kind = KindOf(*option);
  // Switches and positionals get nothing after their name.
  if (kind.empty() || option->get_positional()) return {};
  return " " + kind;
}

void DescribeForHelp(CLI::App& app, const ShownSettings& shown) {
  auto formatter = std::make_shared<TmindFormatter>();
  // One formatter object with a 34-column name column is shared by the app and every command
  // below.
  formatter->column_width(34);
  app.formatter(formatter);
  DescribeOptions(app, shown);
  app.footer(Footer("", shown));
  // The empty filter makes get_subcommands return every defined command, so each one's help is
  // described whether or not it was parsed.
  for (CLI::App* command : app.get_subcommands({})) {
    command->formatter(formatter);
    DescribeOptions(*command, shown);
    command->footer(Footer(command->get_name(), shown));
  }
}

std::string ShownValue(std::string_view setting, const ShownSettings& shown) {
  if (setting.empty() || !shown.settings) return {};
  std::string value = SettingValue(setting, *shown.settings);
  // An empty value is shown as two quote marks so it stays visible: [default: ""].
  if (value.empty()) value = "\"\"";
  // Saved or default is decided by reading the settings file; with no settings path, as when no
  // home was found, every value shows as default.
  const bool saved = !shown.settings_path.empty() && SettingSaved(setting, shown.settings_path);
  return std::string("[") + (saved ? "saved: " : "default: ") + value + "]";
}

}  // namespace threadminder
