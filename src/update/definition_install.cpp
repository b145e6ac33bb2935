/*
 * Carries out the file steps of replacing a definition and checks a downloaded file before it is
 * installed. WriteBeside creates a hidden sibling file with an exclusive open, writes and fsyncs
 * it, and hands back its path. MakeBackup gives the old file its backup name by hard link or copy.
 * RenameOver moves the new file over the target and fsyncs the folder. DefinitionProblem looks for
 * a [basic] header in the decoded bytes, then for boards loads the written file with
 * CollectingDialogs, so the checker's messages come back as one text instead of being shown.
 */
#include "update/definition_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "core/board_definition.h"
#include "core/section_file.h"
#include "text/cp932.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

namespace fs = std::filesystem;

// Always returns false, so a failing step can end with `return SetError(...)`; the text is
// strerror's, converted from UTF-8.
bool SetError(std::u16string& error, int code) {
  error = FromUtf8(std::strerror(code));
  return false;
}

// write may take fewer bytes than asked, so the loop drops what was written and writes the rest.
// An interrupted call (EINTR) is repeated; any other error returns false with errno left for the
// caller.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A rename or new link is only durable once its folder is flushed, so the folder is opened and
// fsynced. A bare file name means the current folder. Failure to open the folder is not reported,
// because the file step itself has already succeeded.
void SyncFolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Eight hex digits from the low 32 bits of one 64-bit draw, lowest nibble first: a draw ending in
// 0x1f starts the suffix with "f1". The generator is seeded once and shared by all calls.
std::string RandomSuffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix;
  std::uint64_t value = generator();
  for (int i = 0; i < 8; ++i, value >>= 4) suffix += kDigits[value & 0xF];
  return suffix;
}

// Collects what a definition's checks would have shown, instead of showing it.
class CollectingDialogs final : public Dialogs {
 public:
  // Messages are joined with CR LF in the order they arrive, so several failed checks come back as
  // one text.
  void ShowMessage(std::u16string_view, DialogIcon, std::u16string_view text) override {
    if (!collected.empty()) collected += u"\r\n";
    collected += text;
  }
  // No user is present, so questions get No, Abort or no text.
  bool AskYesNo(std::u16string_view, std::u16string_view) override { return false; }
  AbortRetryIgnore AskAbortRetryIgnore(std::u16string_view, DialogIcon,
                                       std::u16string_view) override {
    return AbortRetryIgnore::Abort;
  }
  std::optional<std::u16string> AskText(std::u16string_view, std::u16string_view,
                                        std::u16string_view) override {
    return std::nullopt;
  }
  void Beep() override {}

  std::u16string collected;
};

// Walks the text line by line with NextLine and stops at the first line that IsHeaderOf accepts as
// the "basic" header. Empty text, or text without that header, gives false.
bool HasBasicSection(std::u16string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const LineSpan span = NextLine(text, pos);
    if (IsHeaderOf(text.substr(span.begin, span.end - span.begin), u"basic")) return true;
    pos = span.next;
  }
  return false;
}

}  // namespace

std::optional<std::u16string> WriteBeside(std::u16string_view target, std::string_view bytes,
                                          std::u16string& error) {
  const fs::path target_path = ToPath(target);
  const std::string name = target_path.filename().string();
  int fd = -1;
  fs::path temp;
  // Up to 100 names are tried. O_EXCL makes open fail with EEXIST rather than reuse an existing
  // file; only that error leads to another name, and any other error ends the loop with its errno.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // Hidden and without the definition's extension, so no list ever shows it.
    temp = target_path.parent_path() / ("." + name + ".new-" + RandomSuffix());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    SetError(error, errno);
    return std::nullopt;
  }
  // The new file takes the old file's permission bits only when the target is a regular file.
  // Otherwise it keeps 0666 less the umask.
  struct stat old_file {};
  if (::stat(target_path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) {
    ::fchmod(fd, old_file.st_mode & 07777);
  }
  int code = 0;
  // The first failing errno is kept, so a write or fsync error wins over a later close error.
  // After any of them the partly written file is unlinked.
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) {
    ::unlink(temp.c_str());
    SetError(error, code);
    return std::nullopt;
  }
  // The caller gets the temporary path back and must rename or remove that file.
  return FromPath(temp);
}

bool RemoveFile(std::u16string_view path, std::u16string& error) {
  if (::unlink(ToPath(path).c_str()) != 0) return SetError(error, errno);
  return true;
}

bool MakeBackup(std::u16string_view target, std::u16string_view backup, std::u16string& error) {
  const fs::path from = ToPath(target);
  const fs::path to = ToPath(backup);
  // A hard link gives the backup name without copying, and the target stays where it is. link
  // fails when `backup` already exists.
  if (::link(from.c_str(), to.c_str()) == 0) {
    SyncFolderOf(to);
    return true;
  }
  const int code = errno;
  // Only errors that mean the file system refuses the link fall back to a copy; others, such as a
  // missing target, are reported. copy_options::none makes the copy fail when `to` exists.
  if (code != EPERM && code != EOPNOTSUPP && code != EMLINK) {
    return SetError(error, code);
  }
  std::error_code copy_error;
  if (!fs::copy_file(from, to, fs::copy_options::none, copy_error)) {
    error = FromUtf8(copy_error.message());
    return false;
  }
  return true;
}

// rename replaces `to` in one step, with no moment at which the name is missing. The folder sync
// then makes the new entry durable.
bool RenameOver(std::u16string_view from, std::u16string_view to, std::u16string& error) {
  const fs::path target = ToPath(to);
  if (::rename(ToPath(from).c_str(), target.c_str()) != 0) return SetError(error, errno);
  SyncFolderOf(target);
  return true;
}

// The cheap header test runs first. Only board definitions are then loaded from the written file
// at `path`, with their messages collected; output definitions pass on the header test alone.
std::optional<std::u16string> DefinitionProblem(std::u16string_view path, std::string_view bytes,
                                                UpdateKind kind) {
  if (!HasBasicSection(DecodeSjis(bytes))) return u"[basic]セクションがありません";
  if (kind == UpdateKind::Board) {
    CollectingDialogs collected;
    if (!LoadBoardDefinition(path, collected)) return collected.collected;
  }
  return std::nullopt;
}

}  // namespace threadminder
