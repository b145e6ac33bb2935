#pragma once

#include <CLI/CLI.hpp>

#include <iosfwd>

namespace threadminder {

// tmind.1 in man(7) form, from the command line's definition after DescribeForHelp: the same
// options, kinds, defaults, examples, environment and exit statuses as --help.
void WriteManualPage(const CLI::App& app, std::ostream& out);

}  // namespace threadminder
