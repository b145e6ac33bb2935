// Writes tmind's manual page or bash completion from its command line definition:
//   tm-make-tmind-docs man|bash FILE
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/app_dir.h"
#include "app/settings_file.h"
#include "cli/bash_completion.h"
#include "cli/cli_options.h"
#include "cli/help_text.h"
#include "cli/manual_page.h"

int main(int argc, char** argv) {
  using namespace threadminder;
  const std::string kind = argc == 3 ? argv[1] : "";
  if (kind != "man" && kind != "bash") {
    std::cerr << "usage: tm-make-tmind-docs man|bash FILE\n";
    return 64;
  }
  const std::filesystem::path file = argv[2];
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary);
  // The defaults of a home folder called HOME: the page must not depend on who builds it.
  ShownSettings shown;
  shown.settings = DefaultSettings(MakeAppPaths(u"HOME/")).settings;
  shown.home = "HOME (see FILES)";
  InspectTmindCommandLine([&](CLI::App& app) {
    DescribeForHelp(app, shown);
    if (kind == "man") {
      WriteManualPage(app, out);
    } else {
      WriteBashCompletion(app, out);
    }
  });
  out.close();
  if (!out) {
    std::cerr << "tm-make-tmind-docs: cannot write " << file << '\n';
    return 1;
  }
  return 0;
}
