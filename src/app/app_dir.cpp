#include "app/app_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/definition_lists.h"
#include "core/app_info.h"
#include "core/file_size_limit.h"
#include "text/cp932.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

std::optional<std::u16string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return FromUtf8(value);
}

std::optional<std::u16string> HomeFolder() {
  if (auto home = Env("HOME")) return home;
  if (const passwd* entry = getpwuid(getuid());
      entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0') {
    return FromUtf8(entry->pw_dir);
  }
  return std::nullopt;
}

std::u16string AsFolder(const fs::path& given) {
  std::error_code ec;
  fs::path path = fs::absolute(given, ec);
  std::u16string folder = FromPath(ec ? given : path);
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

bool IsDefinitionFile(const fs::directory_entry& entry) {
  std::error_code ec;
  if (entry.is_directory(ec) || !entry.is_regular_file(ec)) return false;
  std::u16string name = FromPath(entry.path().filename());
  return HasExtension(name, u"bbs") || HasExtension(name, u"out");
}

}  // namespace

std::u16string ResolveAppDir(const std::optional<std::u16string>& home_option) {
  if (home_option && !home_option->empty()) return AsFolder(ToPath(*home_option));
  if (auto home = Env("THREADMINDER_HOME")) return AsFolder(ToPath(*home));
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  if (auto data_home = Env("XDG_DATA_HOME"); data_home && data_home->front() == u'/') {
    return AsFolder(ToPath(*data_home) / "threadminder");
  }
  auto home = HomeFolder();
  if (!home) return u"";
  return AsFolder(ToPath(*home) / ".local" / "share" / "threadminder");
}

AppPaths MakeAppPaths(std::u16string_view app_dir) {
  AppPaths paths;
  paths.app_dir = std::u16string(app_dir);
  if (paths.app_dir.empty() || paths.app_dir.back() != u'/') paths.app_dir += u'/';
  paths.settings_path = paths.app_dir + u"tmind.ini";
  paths.history_path = paths.app_dir + u"record.dat";
  paths.data_dir = paths.app_dir + u"data";
  return paths;
}

std::u16string FindBundledDefsDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return u"";
  // Beside the program as installed; the build tree links the same place to the sources' defs/,
  // which the real path names.
  const fs::path candidate = exe.parent_path() / ".." / "share" / "threadminder" / "defs";
  if (!fs::is_directory(candidate, ec)) return u"";
  const fs::path real = fs::canonical(candidate, ec);
  return FromPath(ec ? candidate.lexically_normal() : real);
}

int CopyBundledDefinitions(std::u16string_view bundled_dir, std::u16string_view app_dir) {
  int copied = 0;
  std::error_code ec;
  const fs::path target = ToPath(app_dir);
  for (fs::directory_iterator it(ToPath(bundled_dir), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!IsDefinitionFile(*it)) continue;
    // Through a temporary name, so a copy cut short (full disk, file-size limit) never leaves
    // a truncated definition behind.
    const fs::path destination = target / it->path().filename();
    fs::path temporary = destination;
    temporary += ".part";
    std::error_code copy_error;
    if (fs::exists(destination, copy_error)) continue;
    if (fs::copy_file(it->path(), temporary, fs::copy_options::overwrite_existing, copy_error) &&
        (fs::rename(temporary, destination, copy_error), !copy_error)) {
      ++copied;
    } else {
      fs::remove(temporary, copy_error);
    }
  }
  return copied;
}

std::optional<AppPaths> StartUp(const std::optional<std::u16string>& home_option,
                                std::u16string_view bundled_defs_dir, Dialogs& dialogs) {
  std::u16string app_dir = ResolveAppDir(home_option);
  if (app_dir.empty()) {
    dialogs.ShowMessage(kAppName, DialogIcon::Error,
                        u"ホームフォルダが見つかりません。--home でフォルダを指定してください");
    return std::nullopt;
  }
  const AppPaths paths = MakeAppPaths(app_dir);
  std::error_code ec;
  fs::create_directories(ToPath(app_dir), ec);
  std::error_code dir_error;
  if (ec || !fs::is_directory(ToPath(app_dir), dir_error)) {
    std::u16string text = u"フォルダを作成できませんでした\r\n" + app_dir;
    if (ec) text += u"\r\n" + FromUtf8(ec.message());
    dialogs.ShowMessage(kAppName, DialogIcon::Error, text);
    return std::nullopt;
  }
  // The first start (neither settings nor data folder yet) fills in every bundled file that is
  // missing, so a definition put there beforehand does not leave the home without the rest; later
  // starts leave the folder as the user keeps it.
  TreatFileSizeLimitAsWriteError();
  const bool first_start =
      !fs::exists(ToPath(paths.settings_path), ec) && !fs::exists(ToPath(paths.data_dir), ec);
  if (!bundled_defs_dir.empty() && first_start) {
    CopyBundledDefinitions(bundled_defs_dir, app_dir);
  }
  return paths;
}

}  // namespace threadminder
