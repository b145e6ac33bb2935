#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "cli/cli_options.h"

namespace threadminder {

// Option values are checked as the command line is read, against the ranges the run itself
// checks, so a value the run would refuse never gets as far as tmind.ini.

// --from, --to: a number as the run reads one (spaces around it and exponents allowed).
CLI::Validator MessageNumberCheck();
// --timeout: seconds above 0, at most 300.
CLI::Validator TimeoutCheck();
// --retry: 0 to 1000.
CLI::Validator RetryCheck();
// --split-count: 1 to 999999 messages per file.
CLI::Validator SplitCountCheck();
// --split-size: KB per file, above 0.
CLI::Validator SplitSizeCheck();
// --proxy: system, direct or HOST:PORT with a port from 1 to 65535.
CLI::Validator ProxyCheck();
// The message URL of `tmind run URL`: http:// or https://.
CLI::Validator WebAddressCheck();

// The checks between options: --from above --to. The message, or nullopt when they agree.
std::optional<std::string> CheckFieldCombination(const FieldOptions& fields);

}  // namespace threadminder
