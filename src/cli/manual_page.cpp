/*
 * Writes the tmind(1) manual page as roff man macros from the CLI11 definition. It emits the
 * title, name, synopsis and a fixed description, then the options of the top-level app and of each
 * subcommand, each subcommand's examples, the environment variables, the files and the exit
 * statuses. Roff escapes each piece of text taken from elsewhere. OptionNames builds the bold and
 * italic head of an option, and Options and Rows write each entry as a .TP tagged paragraph.
 * Help's own option is left out.
 */
#include "cli/manual_page.h"

#include <ostream>
#include <string>

#include "cli/help_text.h"
#include "core/app_info.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

// Text for roff: backslashes and hyphens escaped, no line taken for a request.
std::string Roff(std::string_view text) {
  // First pass, character by character: \e prints a backslash and \- a minus sign, so neither is
  // read as the start of a roff escape.
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // Second pass, line by line: a line that begins with '.' or '\'' would be taken as a request, so
  // it gets the zero-width \& in front. A newline is put back only between lines. For example
  // "a\n.b" becomes "a\n\&.b".
  std::string lines;
  std::size_t start = 0;
  // The <= lets the loop also reach the empty piece after a trailing newline, which adds nothing.
  while (start <= out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (!line.empty() && (line.front() == '.' || line.front() == '\'')) line = "\\&" + line;
    lines += line + (end < out.size() ? "\n" : "");
    start = end + 1;
  }
  return lines;
}

std::string OptionNames(const CLI::Option& option) {
  std::string names;
  // A positional argument shows only its italic name, with no dashes and no value kind.
  if (option.get_positional()) return "\\fI" + Roff(option.get_name(true, false)) + "\\fR";
  for (const std::string& name : option.get_snames()) {
    names += (names.empty() ? "" : ", ") + std::string("\\fB\\-") + Roff(name) + "\\fR";
  }
  for (const std::string& name : option.get_lnames()) {
    names += (names.empty() ? "" : ", ") + std::string("\\fB\\-\\-") + Roff(name) + "\\fR";
  }
  // The value placeholder from KindOf is added in italics only when it is non-empty, so switches
  // show their names alone.
  const std::string value = KindOf(option);
  if (!value.empty()) names += " \\fI" + Roff(value) + "\\fR";
  return names;
}

void Options(const CLI::App& app, std::ostream& out) {
  for (const CLI::Option* option : app.get_options()) {
    // The help flag itself is not listed among the options.
    if (option == app.get_help_ptr()) continue;
    out << ".TP\n" << OptionNames(*option) << "\n" << Roff(option->get_description()) << "\n";
  }
}

void Rows(const HelpRows& rows, std::ostream& out) {
  for (const auto& [name, meaning] : rows) {
    out << ".TP\n\\fB" << Roff(name) << "\\fR\n" << Roff(meaning) << "\n";
  }
}

}  // namespace

void WriteManualPage(const CLI::App& app, std::ostream& out) {
  // The date field of .TH is left empty; the centre footer carries the app name and version.
  out << ".TH TMIND 1 \"\" \"" << ToUtf8(kAppName) << " " << ToUtf8(kAppVersion)
      << "\" \"User Commands\"\n"
      << ".SH NAME\ntmind \\- " << Roff(app.get_description()) << "\n"
      << ".SH SYNOPSIS\n.B tmind\n[\\fB\\-\\-home\\fR \\fIfolder\\fR] [\\fB\\-q\\fR|\\fB\\-v\\fR] "
         "\\fIcommand\\fR [\\fIoptions\\fR]\n.br\n.B tmind \\-V\n"
      << ".SH DESCRIPTION\n"
      << Roff(
             "tmind fetches every message page of one topic of a web message board and writes "
             "the messages into local files through an output type, as the Threadminder "
             "window does. A run starts from the settings saved in tmind.ini in the home "
             "folder and saves them back, so the next run continues the topic.")
      << "\n.SH OPTIONS\n";
  Options(app, out);
  out << ".SH COMMANDS\n";
  // An empty filter makes CLI11 return every subcommand, in the order they were defined.
  for (const CLI::App* command : app.get_subcommands({})) {
    out << ".SS " << command->get_name() << "\n" << Roff(command->get_description()) << "\n";
    Options(*command, out);
    const HelpRows examples = CommandExamples(command->get_name());
    // The Examples paragraph appears only for commands that have examples.
    if (!examples.empty()) {
      out << ".PP\nExamples:\n";
      Rows(examples, out);
    }
  }
  out << ".SH ENVIRONMENT\n";
  Rows(EnvironmentVariables(), out);
  out << ".SH FILES\n"
      << Roff(
             "The home folder is --home DIR, else $THREADMINDER_HOME, else "
             "$XDG_DATA_HOME/threadminder/ (~/.local/share/threadminder/ by default); HOME "
             "above stands for it. It holds tmind.ini (settings), record.dat (download "
             "history), watch.dat (followed topics), the board definitions *.bbs, the output "
             "types *.out and data/, the default output folder; tmind.journal and tmind.lock "
             "while a run works. All of them are Shift_JIS with CR LF line ends.")
      << "\n.SH \"EXIT STATUS\"\n";
  Rows(ExitStatuses(), out);
}

}  // namespace threadminder
