#pragma once

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/help_text.h"

namespace threadminder {

// The settings --help shows values from: those of the home folder the command line names (or
// the environment does), read without creating anything; the defaults when it has none.
ShownSettings SettingsForHelp(const std::optional<std::string>& home_argument);

// Whether the command line asks for help (-h or --help before a lone "--").
bool AsksForHelp(const std::vector<std::string>& args);
// The value of --home DIR / --home=DIR, when given.
std::optional<std::string> HomeArgument(const std::vector<std::string>& args);

// "unknown command 'historyy'" (with the nearest command when one is close), when the first word
// that is no option names no command of `app`.
std::optional<std::string> UnknownCommand(const CLI::App& app,
                                          const std::vector<std::string>& args);

// A usage error as tmind says it: "tmind: <what>" and where to read more.
void PrintUsageError(const CLI::App& app, std::string_view what, std::ostream& err);

}  // namespace threadminder
