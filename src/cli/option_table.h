#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/main_settings.h"

namespace threadminder {

// What tmind's help, manual page, completion and `tmind settings` say about an option beyond
// its definition on the command line: the kind of value in words, and the run setting it sets.
struct OptionFacts {
  std::string_view command;  // "" for the options before the command
  std::string_view name;     // "--from"
  // "number", "path", "folder", "URL", "text", "board file", "output type file", or the
  // choices as "a|b|c"; "" for a switch.
  std::string_view kind;
  std::string_view setting;  // the name `tmind settings` prints; "" when it sets none
};

const std::vector<OptionFacts>& OptionTable();
// The facts of `name` in `command` (or among the options before the command); nullptr when the
// table has none.
const OptionFacts* FindOptionFacts(std::string_view command, std::string_view name);

// The run settings in the order `tmind settings` prints them.
std::vector<std::string_view> SettingNames();
// A setting's value as the next run takes it, readable (UTF-8, no control characters).
std::string SettingValue(std::string_view setting, const MainSettings& settings);
// Whether tmind.ini holds a [main] key of the setting (else the default is in effect).
bool SettingSaved(std::string_view setting, std::u16string_view settings_path);

}  // namespace threadminder
