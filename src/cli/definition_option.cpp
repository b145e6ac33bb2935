/*
 * Rewrites --board and --type so each names a definition file directly in the home folder,
 * refusing a path elsewhere with the copy command that would make it usable.
 */
#include "cli/definition_option.h"

#include <filesystem>

#include "text/cp932.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

bool TakeFromHome(std::optional<std::string>& option, const char* name, const fs::path& home,
                  std::string& error) {
  // An unset option, or a value with no '/', is already a bare file name and is left as it is.
  if (!option || option->find('/') == std::string::npos) return true;
  std::error_code ignored;
  const fs::path given = fs::absolute(fs::path(*option), ignored).lexically_normal();
  // Only a file directly in the home folder passes; one in a subfolder of it is refused too.
  if (given.parent_path() == home) {
    option = given.filename().string();
    return true;
  }
  error = std::string(name) + ": " + given.string() +
          " is not in the home folder; definitions are read from there only. Copy it in "
          "first:\n  cp '" +
          given.string() + "' '" + home.string() + "/'";
  return false;
}

}  // namespace

bool TakeDefinitionsFromHome(FieldOptions& fields, std::u16string_view app_dir,
                             std::string& error) {
  fs::path home = fs::path(ToUtf8(app_dir)).lexically_normal();
  // A home with a trailing slash normalizes to a path with an empty filename; taking its
  // parent_path turns "/h/tm/" into "/h/tm" so it can equal given.parent_path().
  if (!home.has_filename()) home = home.parent_path();
  // --board is checked first; when it fails --type is not looked at and `error` holds the --board
  // message.
  return TakeFromHome(fields.board, "--board", home, error) &&
         TakeFromHome(fields.type, "--type", home, error);
}

}  // namespace threadminder
