#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main_settings.h"

namespace threadminder {

// Two columns of help: a name and what it means.
using HelpRows = std::vector<std::pair<std::string, std::string>>;

// Examples of a command ("" for tmind as a whole): the command line, then what it does.
HelpRows CommandExamples(std::string_view command);
// The environment variables tmind reads.
const HelpRows& EnvironmentVariables();
// tmind's exit statuses, as they are.
const HelpRows& ExitStatuses();

// The value shown beside each option that sets a run setting.
struct ShownSettings {
  std::optional<MainSettings> settings;  // none: no values shown
  std::u16string settings_path;          // where "saved" is told from "default"
  std::string home;                      // the home folder as shown; "" when none is found
};

// Option lines as "--from number  first message number [saved: 13]": kinds in words, nothing
// about which options exclude which.
class TmindFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override;
};

// An option's kind in words as the help shows it (without the choices CLI11 adds on its own);
// "" for a switch.
std::string KindOf(const CLI::Option& option);

// Fills in what --help shows beyond the definitions, for `app` and every command: the kinds in
// words, the values the next run takes, the examples, the environment variables, the home folder
// and the exit statuses.
void DescribeForHelp(CLI::App& app, const ShownSettings& shown);

// The value a setting-backed option shows: "[saved: 13]" or "[default: 15]"; "" for others.
std::string ShownValue(std::string_view setting, const ShownSettings& shown);

}  // namespace threadminder
