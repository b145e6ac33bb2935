#pragma once

#include <string>

#include "cli/cli_options.h"

namespace threadminder {

// --board and --type name a file of the home folder. A path to one in the home folder is taken
// as its name; a path elsewhere is refused with the copy that would make it usable. False with
// `error` set then.
bool TakeDefinitionsFromHome(FieldOptions& fields, std::u16string_view app_dir, std::string& error);

}  // namespace threadminder
