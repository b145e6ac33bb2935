/*
 * Builds the manual page and the bash completion from the same command-line definition that --help
 * uses, then checks both texts. WriteDocs does all its work inside the callback given to
 * InspectTmindCommandLine, after DescribeForHelp has loaded default settings into the app. It
 * collects the two texts and one command/long-option pair per long name. The first test looks for
 * every collected option in both texts, plus fixed man page fragments. The second looks for the
 * completion's value suggestions by kind of option.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <sstream>
#include <string>

#include "app/app_dir.h"
#include "app/settings_file.h"
#include "cli/bash_completion.h"
#include "cli/cli_options.h"
#include "cli/help_text.h"
#include "cli/manual_page.h"

namespace threadminder {
namespace {

// options holds one entry per long name, so an option with two long names appears twice, each
// paired with its subcommand's name.
struct Docs {
  std::string man, completion;
  std::vector<std::pair<std::string, std::string>> options;  // command, long option
};

Docs WriteDocs() {
  Docs docs;
  ShownSettings shown;
  // The defaults come from a fixed home path rather than the real one, so fragments such as
  // "[default: 15]" are the same on any machine.
  shown.settings = DefaultSettings(MakeAppPaths(u"HOME/")).settings;
  // The app exists only inside this callback, so everything is written and collected here; docs is
  // captured by reference and returned once the callback has run.
  InspectTmindCommandLine([&](CLI::App& app) {
    DescribeForHelp(app, shown);
    std::ostringstream man, completion;
    WriteManualPage(app, man);
    WriteBashCompletion(app, completion);
    docs.man = man.str();
    docs.completion = completion.str();
    for (const CLI::App* command : app.get_subcommands({})) {
      for (const CLI::Option* option : command->get_options()) {
        // The help option is left out and is checked in neither text.
        if (option == command->get_help_ptr()) continue;
        for (const std::string& name : option->get_lnames()) {
          docs.options.emplace_back(command->get_name(), name);
        }
      }
    }
  });
  return docs;
}

// The manual page and the completion come from the definition --help shows: every option of
// every command is in both, with the man page's escapes.
TEST(TmindDocs, EveryOptionIsInTheManualPageAndTheCompletion) {
  const Docs docs = WriteDocs();
  // A floor on the count keeps an empty or shrunken option list from passing the loop below with
  // no checks made.
  ASSERT_GT(docs.options.size(), 30u);
  for (const auto& [command, name] : docs.options) {
    std::string escaped = "\\-\\-";
    // The man page escapes every hyphen, so a long name x-y must appear as \fB\-\-x\-y\fR; the
    // completion uses the plain --x-y.
    for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(docs.man.find("\\fB" + escaped + "\\fR"), std::string::npos) << command << name;
    EXPECT_NE(docs.completion.find("--" + name), std::string::npos) << command << name;
  }
  for (const char* part :
       {".TH TMIND 1", ".SH \"EXIT STATUS\"", ".SH ENVIRONMENT", ".SH FILES", "\\fB64\\fR",
        "\\fB\\-\\-timeout\\fR \\fInumber\\fR", "[default: 15]", ".SS settings"}) {
    EXPECT_NE(docs.man.find(part), std::string::npos) << part;
  }
}

TEST(TmindDocs, TheCompletionOffersValuesByKind) {
  const std::string completion = WriteDocs().completion;
  for (const char* part :
       {"complete -F _tmind tmind", "--split) COMPREPLY=($(compgen -W \"count date size off\"",
        "--board) _tmind_definitions bbs", "--type) _tmind_definitions out",
        "--out) _tmind_files -f", "--home) _tmind_files -d",
        "--proxy) COMPREPLY=($(compgen -W \"system direct \""}) {
    EXPECT_NE(completion.find(part), std::string::npos) << part << "\n" << completion;
  }
}

}  // namespace
}  // namespace threadminder
