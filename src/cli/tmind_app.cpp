/*
 * Turns the process arguments into TmindOptions, builds the CliContext from the standard streams
 * with isatty telling whether stdin and stderr are terminals, and hands control to the chosen
 * command, whose return value is the exit status.
 */
#include <unistd.h>

#include <exception>
#include <iostream>
#include <new>

#include "cli/exit_status.h"
#include "cli/tmind_commands.h"

namespace threadminder {

int TmindMain(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  TmindOptions options;
  // Any status the parser returns ends the program before a command runs.
  if (auto status = ParseTmindCommandLine(args, options, std::cout, std::cerr)) return *status;

  CliContext cli{std::cin, std::cout, std::cerr, isatty(STDIN_FILENO) == 1,
                 isatty(STDERR_FILENO) == 1};
  try {
    switch (options.command) {
      case TmindCommand::Run:
        return RunCommand(options, cli);
      case TmindCommand::History:
        return HistoryCommand(options, cli);
      case TmindCommand::View:
        return ViewCommand(options, cli);
      case TmindCommand::Update:
        return UpdateCommand(options, cli);
      case TmindCommand::Refresh:
        return RefreshCommand(options, cli);
      case TmindCommand::Settings:
        return SettingsCommand(options, cli);
    }
  } catch (const std::bad_alloc&) {
    // An exception that escapes a command prints one "tmind:" line and falls through to
    // kExitFailure below.
    std::cerr << "tmind: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "tmind: " << error.what() << '\n';
  }
  // Also reached when the switch matches no command.
  return kExitFailure;
}

}  // namespace threadminder
