/*
 * Lists the files in a folder whose names match a simple star pattern, optionally also in its
 * subfolders, and records each with its subfolder path. SearchFile reads the folder with opendir
 * and readdir. It finds each entry's kind, using stat when readdir cannot tell, and on each
 * failing system call asks Abort, Retry or Ignore through AskAfterFailure. Abort makes every level
 * return -1. DirHandle closes the folder on each return path.
 */
#include "view/search_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/app_info.h"
#include "text/cp932.h"
#include "text/search.h"

namespace threadminder {
namespace {

std::u16string SystemErrorText(int error) {
  char buffer[256];
  // GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return FromUtf8(text);
}

// Beeps and shows the failure box of a step with the system's text of `error`.
AbortRetryIgnore AskAfterFailure(Dialogs& dialogs, int error) {
  dialogs.Beep();
  std::u16string title = std::u16string(kAppName) + u" エラー";
  return dialogs.AskAbortRetryIgnore(title, DialogIcon::Error,
                                     u"SearchFile:" + SystemErrorText(error));
}

// Not copyable, so closedir runs once for each opened folder.
class DirHandle {
 public:
  explicit DirHandle(DIR* dir) : dir_(dir) {}
  ~DirHandle() {
    if (dir_ != nullptr) closedir(dir_);
  }
  DirHandle(const DirHandle&) = delete;
  DirHandle& operator=(const DirHandle&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

enum class EntryKind { File, Folder, LinkedFolder };

}  // namespace

bool MatchesSearchPattern(std::u16string_view name, std::u16string_view pattern) {
  if (pattern.empty() || pattern == u"*") return true;
  const bool star_front = pattern.front() == u'*';
  const bool star_back = pattern.back() == u'*';
  const std::u16string upper_name = ToUpperAscii(name);
  // "*foo*" is a substring test, "foo*" a prefix test and "*foo" a suffix test, each ignoring
  // ASCII case.
  if (star_front && star_back) {
    std::u16string inner = ToUpperAscii(pattern.substr(1, pattern.size() - 2));
    return upper_name.find(inner) != std::u16string::npos;
  }
  if (star_back) {
    std::u16string head = ToUpperAscii(pattern.substr(0, pattern.size() - 1));
    return upper_name.starts_with(head);
  }
  if (star_front) {
    std::u16string tail = ToUpperAscii(pattern.substr(1));
    return upper_name.ends_with(tail);
  }
  return true;
}

long long SearchFile(std::u16string_view folder, std::u16string_view subfolder, bool recurse,
                     std::vector<FoundFile>& found, long long count, std::u16string_view pattern,
                     Dialogs& dialogs) {
  const std::u16string searched = std::u16string(folder) + std::u16string(subfolder);
  const std::string searched_bytes = ToUtf8(searched);

  DIR* opened = nullptr;
  // Retry loops back to opendir. Ignore returns the count unchanged, so the caller goes on without
  // this folder.
  while (opened == nullptr) {
    // An empty path is read as the current folder.
    opened = opendir(searched_bytes.empty() ? "." : searched_bytes.c_str());
    if (opened != nullptr) break;
    const int error = errno;
    AbortRetryIgnore answer = AskAfterFailure(dialogs, error);
    if (answer == AbortRetryIgnore::Abort) return -1;
    if (answer == AbortRetryIgnore::Ignore) return count;
  }
  DirHandle dir(opened);

  std::vector<std::u16string> subfolders;
  while (true) {
    // errno is cleared first so a null at the end of the folder can be told apart from a read
    // error.
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      const int error = errno;
      if (error == 0) break;
      AbortRetryIgnore answer = AskAfterFailure(dialogs, error);
      if (answer == AbortRetryIgnore::Abort) return -1;
      // Ignore stops reading this folder but keeps what was found and still enters the subfolders
      // seen so far; Retry reads again.
      if (answer == AbortRetryIgnore::Ignore) break;
      continue;
    }
    const std::string name_bytes = entry->d_name;
    if (name_bytes == "." || name_bytes == "..") continue;

    EntryKind kind = EntryKind::File;
    // A type of DT_DIR is taken as it stands. Unknown types and links go through stat, which
    // follows a link to what it names.
    if (entry->d_type == DT_DIR) {
      kind = EntryKind::Folder;
    } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // Joined with no separator, so folder and subfolder are expected to end in "/".
      const std::string full = searched_bytes + name_bytes;
      struct stat info {};
      bool skip = false;
      while (true) {
        if (stat(full.c_str(), &info) == 0) break;
        const int error = errno;
        // A dangling link is still a name in the folder.
        if (entry->d_type == DT_LNK && error == ENOENT) {
          // The zeroed mode is not a folder, so a dangling link is matched as a file.
          info = {};
          break;
        }
        AbortRetryIgnore answer = AskAfterFailure(dialogs, error);
        if (answer == AbortRetryIgnore::Abort) return -1;
        if (answer == AbortRetryIgnore::Ignore) {
          skip = true;
          break;
        }
      }
      // Ignore after a failed stat skips only this entry.
      if (skip) continue;
      if (S_ISDIR(info.st_mode))
        kind = entry->d_type == DT_LNK ? EntryKind::LinkedFolder : EntryKind::Folder;
    }

    std::u16string name = FromUtf8(name_bytes);
    if (kind == EntryKind::Folder) {
      // Only real folders are kept for recursion, with "/" appended so folder + subfolder joins
      // into a path. A linked folder is neither entered nor listed.
      subfolders.push_back(name + u"/");
    } else if (kind == EntryKind::File && MatchesSearchPattern(name, pattern)) {
      found.push_back({std::u16string(subfolder), std::move(name)});
      ++count;
    }
  }

  // Linked folders are never entered, so a link loop cannot make the search endless.
  if (recurse) {
    for (const auto& sub : subfolders) {
      // The count is passed down and back, so the result is the total over all levels; -1 from any
      // level stops the whole search.
      count = SearchFile(folder, std::u16string(subfolder) + sub, recurse, found, count, pattern,
                         dialogs);
      if (count < 0) return -1;
    }
  }
  return count;
}

}  // namespace threadminder
