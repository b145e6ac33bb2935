#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "text/cp932.h"
#include "text/path_text.h"

namespace threadminder {

namespace {

void SetError(std::u16string* error, int code) {
  if (error != nullptr) *error = FromUtf8(std::strerror(code));
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Makes the rename itself durable; a failure here leaves a whole file either way.
void SyncFolder(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

constexpr std::string_view kTempMark = ".tmp-";

// A temporary of its own: two programs saving the same file never write into one temporary.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target;
    temp += std::string(kTempMark) + std::to_string(::getpid()) + "-" +
            std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The process id in a temporary's name ("NAME.tmp-PID-N"), or 0 when the name is not one.
pid_t TemporaryOwner(const std::string& name) {
  const std::size_t mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark == 0) return 0;
  const std::size_t start = mark + kTempMark.size();
  const std::size_t dash = name.find('-', start);
  if (dash == std::string::npos || dash == start || dash + 1 == name.size()) return 0;
  for (std::size_t i = start; i < name.size(); ++i) {
    if (i != dash && (name[i] < '0' || name[i] > '9')) return 0;
  }
  if (dash - start > 9) return 0;
  return static_cast<pid_t>(std::stol(name.substr(start, dash - start)));
}

}  // namespace

bool WriteFileAtomically(std::u16string_view path, std::string_view bytes, std::u16string* error,
                         Durability durability) {
  const std::filesystem::path target = ToPath(path);
  std::filesystem::path temp;
  int fd = CreateTemporary(target, temp);
  if (fd < 0) {
    SetError(error, errno);
    return false;
  }
  // The replacement keeps the permissions of the file it replaces.
  struct stat old_file {};
  if (::stat(target.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) {
    ::fchmod(fd, old_file.st_mode & 07777);
  }
  int code = 0;
  if (!WriteAll(fd, bytes) || (durability == Durability::Synced && ::fsync(fd) != 0)) {
    code = errno;
  }
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && ::rename(temp.c_str(), target.c_str()) != 0) code = errno;
  if (code != 0) {
    ::unlink(temp.c_str());
    SetError(error, code);
    return false;
  }
  if (durability == Durability::Synced) SyncFolder(target);
  return true;
}

bool ReadWholeFile(std::u16string_view path, std::string& bytes) {
  bytes.clear();
  const std::filesystem::path file = ToPath(path);
  // Non-blocking open so a FIFO in place of a definition file cannot hang the program.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  while (ok) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else if (got == 0) {
      break;
    } else {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

void RemoveStaleTemporaries(std::u16string_view folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ToPath(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const pid_t owner = TemporaryOwner(it->path().filename().string());
    // Only a temporary whose writer is gone: one still running may be about to rename it.
    if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace threadminder
