/*
 * Writes a bash completion script for tmind by walking the CLI11 definition. CommandCases collects
 * each option's spellings as words to offer. For each option that takes a value, it also adds a
 * case arm keyed on the previous word, and ValueCompletion picks that arm's body from the option's
 * kind. WriteBashCompletion gathers the top-level options once, then writes fixed helper
 * functions, the top-level value cases and one arm per command. The generated _tmind takes the
 * command to be the first word that is neither an option nor the value after --home.
 */
#include "cli/bash_completion.h"

#include <ostream>
#include <string>
#include <vector>

#include "cli/help_text.h"

namespace threadminder {
namespace {

// Short names get one dash and long names two, short ones first; "-y,--yes" gives {"-y", "--yes"}.
std::vector<std::string> Names(const CLI::Option& option) {
  std::vector<std::string> names;
  for (const std::string& name : option.get_snames()) names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
  return names;
}

// The separator is skipped while the text is still empty, so it only goes between words: {"-y",
// "--yes"} with "|" gives "-y|--yes", the pattern of a bash case arm. An empty list gives "".
std::string Joined(const std::vector<std::string>& words, const std::string& between) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : between) + word;
  return text;
}

// What completes the value of an option of this kind; "" offers nothing (a number, a text).
std::string ValueCompletion(const std::string& kind) {
  if (kind == "folder") return "_tmind_files -d";
  if (kind == "path") return "_tmind_files -f";
  if (kind == "board file") return "_tmind_definitions bbs";
  if (kind == "output type file") return "_tmind_definitions out";
  // A kind containing '|' is a list of choices; a kind such as "system|direct|HOST:PORT" has its
  // bars turned to spaces, and the 9 characters of HOST:PORT are then erased, leaving "system
  // direct ".
  if (kind.find('|') != std::string::npos) {
    std::string choices;
    for (char c : kind) choices += c == '|' ? ' ' : c;
    // HOST:PORT is an example, not a word to offer.
    const auto host = choices.find("HOST:PORT");
    if (host != std::string::npos) choices.erase(host, 9);
    return "COMPREPLY=($(compgen -W \"" + choices + "\" -- \"$cur\"))";
  }
  // Any other kind still ends with an empty reply, so bash offers no option names where a value is
  // expected.
  return "COMPREPLY=()";
}

// The options of one command: the words to offer, and the value cases by the previous word.
void CommandCases(const CLI::App& app, std::vector<std::string>& words, std::string& values) {
  for (const CLI::Option* option : app.get_options()) {
    // Positional arguments have no name to type, so they are neither offered nor given a value
    // case.
    if (option->get_positional()) continue;
    const std::vector<std::string> names = Names(*option);
    words.insert(words.end(), names.begin(), names.end());
    // A flag takes no value (type size 0), so it adds words but no case arm.
    if (option->get_type_size() == 0) continue;
    values +=
        "      " + Joined(names, "|") + ") " + ValueCompletion(KindOf(*option)) + "; return ;;\n";
  }
}

}  // namespace

void WriteBashCompletion(const CLI::App& app, std::ostream& out) {
  std::vector<std::string> top_words;
  std::string top_values;
  CommandCases(app, top_words, top_values);
  std::vector<std::string> commands;
  // Command names are offered only before a command has been typed, in the catch-all arm at the
  // end.
  for (const CLI::App* command : app.get_subcommands({})) commands.push_back(command->get_name());

  out << "# bash completion for tmind (written from its command line definition)\n"
         "_tmind_home() {\n"
         "  local i\n"
         "  for ((i = 1; i < ${#COMP_WORDS[@]} - 1; i++)); do\n"
         "    if [[ ${COMP_WORDS[i]} == --home ]]; then echo \"${COMP_WORDS[i + 1]}\"; return; fi\n"
         "  done\n"
         "  echo \"${THREADMINDER_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/threadminder}\"\n"
         "}\n"
         "_tmind_definitions() {\n"
         "  local home file names=()\n"
         "  home=$(_tmind_home)\n"
         "  for file in \"$home\"/*.\"$1\"; do [[ -f $file ]] && names+=(\"${file##*/}\"); done\n"
         "  COMPREPLY=($(compgen -W \"${names[*]}\" -- \"$cur\"))\n"
         "}\n"
         "_tmind_files() {\n"
         "  local IFS=$'\\n'\n"
         "  COMPREPLY=($(compgen \"$1\" -- \"$cur\"))\n"
         "  compopt -o filenames 2>/dev/null\n"
         "}\n"
         "_tmind() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
         "  local command=\"\" i\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      --home) ((i++)) ;;\n"
         "      -*) ;;\n"
         "      *) command=${COMP_WORDS[i]}; break ;;\n"
         "    esac\n"
         "  done\n"
         "  case $prev in\n"
      << top_values
      << "  esac\n"
         "  case $command in\n";
  for (const CLI::App* command : app.get_subcommands({})) {
    // The top-level words are copied into each command's list, so they are still offered after the
    // command name.
    std::vector<std::string> words = top_words;
    std::string values;
    CommandCases(*command, words, values);
    out << "    " << command->get_name() << ")\n";
    if (!values.empty()) out << "      case $prev in\n" << values << "      esac\n";
    out << "      COMPREPLY=($(compgen -W \"" << Joined(words, " ") << "\" -- \"$cur\")) ;;\n";
  }
  // When no command has been found yet, or an unknown word was taken as one, the commands and the
  // top-level options are offered together.
  out << "    *) COMPREPLY=($(compgen -W \"" << Joined(commands, " ") << " "
      << Joined(top_words, " ") << "\" -- \"$cur\")) ;;\n"
      << "  esac\n"
         "}\n"
         "complete -F _tmind tmind\n";
}

}  // namespace threadminder
