#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "update/update_list.h"

namespace threadminder {

// The file steps of replacing a definition file, so that its name never stands empty: the new
// bytes go into a temporary file beside it, the old file gets a second name (.bak), then the
// new file is renamed over the old one. Each gives false with the system's text in `error`.

// Writes `bytes` into a new, uniquely named hidden file in the folder of `target`, flushed to
// disk and with the permissions of `target` when that exists. The temporary file's path.
std::optional<std::u16string> WriteBeside(std::u16string_view target, std::string_view bytes,
                                          std::u16string& error);
// Removes a file (never a folder).
bool RemoveFile(std::u16string_view path, std::u16string& error);
// `backup` becomes a second name of `target` (a copy where the file system has no hard links),
// so `target` stays in place. `backup` must not exist.
bool MakeBackup(std::u16string_view target, std::u16string_view backup, std::u16string& error);
// Renames `from` over `to` in one step and makes the rename durable.
bool RenameOver(std::u16string_view from, std::u16string_view to, std::u16string& error);

// Why the downloaded file at `path` (its bytes in `bytes`) is not a loadable definition of
// `kind`: no [basic] section, or a board definition failing its checks. nullopt when it is.
std::optional<std::u16string> DefinitionProblem(std::u16string_view path, std::string_view bytes,
                                                UpdateKind kind);

}  // namespace threadminder
