/*
 * Compares each site entry of one kind with the file of the same name in app_dir and sets its
 * state. Newer entries also get the local file's modification time. The local version is read from
 * the file's [basic] section with ReadKey and rounded to a whole number.
 */
#include "update/mark_updates.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/section_file.h"
#include "text/number.h"
#include "text/path_text.h"

namespace threadminder {

// stat's mtime is converted with localtime_r, so the time is in the process's time zone. The tm
// year and month are shifted to a four-digit year and a month from 1.
std::optional<DateTime> FileModifiedTime(std::u16string_view path) {
  struct stat info {};
  if (::stat(ToPath(path).c_str(), &info) != 0) return std::nullopt;
  std::tm local{};
  const std::time_t seconds = info.st_mtime;
  if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

void MarkUpdates(UpdateList& list, UpdateKind kind, std::u16string_view app_dir) {
  if (kind == UpdateKind::Other) return;
  for (UpdateEntry& entry : list) {
    if (entry.kind != kind) continue;
    // State and date are reset first, so an entry left over from an earlier check starts from
    // Nothing.
    entry.state = UpdateState::Nothing;
    entry.localdate = DateTime{};
    // An entry without a fitting version, or with a name IsPlainDefinitionName rejects, stays
    // Nothing, and the file system is never consulted for it.
    if (!entry.version || !IsPlainDefinitionName(entry.file)) continue;
    const std::u16string local = std::u16string(app_dir) + entry.file;
    std::error_code error;
    if (!std::filesystem::exists(ToPath(local), error)) {
      entry.state = UpdateState::New;
      continue;
    }
    const std::int64_t local_version =
        RoundToWhole<std::int64_t>(ReadNumber(ReadKey(local, u"basic", u"version", u"0")));
    // A site version of 3 against a local version of 2, or against a file without a version (read
    // as 0), gives Newer. An equal or lower site version stays Nothing.
    if (*entry.version > local_version) {
      entry.state = UpdateState::Newer;
      entry.localdate = FileModifiedTime(local).value_or(DateTime{});
    }
  }
}

}  // namespace threadminder
