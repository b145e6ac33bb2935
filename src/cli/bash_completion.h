#pragma once

#include <CLI/CLI.hpp>

#include <iosfwd>

namespace threadminder {

// A bash completion script for tmind from the command line's definition after
// DescribeForHelp: commands, each command's options, and values by the option's kind (choices,
// files and folders, the *.bbs and *.out files of the home folder).
void WriteBashCompletion(const CLI::App& app, std::ostream& out);

}  // namespace threadminder
