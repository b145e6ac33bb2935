/*
 * A POSIX file layer for the output. OutputFile wraps one descriptor, refuses anything but a
 * regular file, and keeps the file size in known_size_, which open, Size, Write, Truncate and
 * StillLinked update so callers can often skip a stat. Close, reopening and a failed truncate drop
 * it. The free functions append, sync, read a file's tail and stat paths. ConditionFromErrno turns
 * errno into a RunCondition with the path on a second line.
 */
#include "harvest/output_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_set>

#include "text/cp932.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

std::string NativePath(std::u16string_view path) { return ToPath(path).string(); }

bool Stat(std::u16string_view path, struct stat& info) {
  return ::stat(NativePath(path).c_str(), &info) == 0;
}

RunCondition NotARegularFile(std::u16string_view path) {
  return RunCondition::Failed(u"通常のファイルではありません\r\n" + std::u16string(path));
}

}  // namespace

RunCondition ConditionFromErrno(int error_number, std::u16string_view path) {
  std::u16string text = FromUtf8(std::strerror(error_number));
  text += u"\r\n";
  text += path;
  // A missing file or folder becomes PathNotFound, so callers can tell it apart from other
  // failures.
  if (error_number == ENOENT || error_number == ENOTDIR) return RunCondition::PathNotFound(text);
  return RunCondition::Failed(text);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

RunCondition OutputFile::Open(std::u16string_view path, bool append) {
  // A reopen closes the earlier descriptor and drops its cached size before anything else.
  if (fd_ >= 0) ::close(fd_);
  known_size_.reset();
  path_ = std::u16string(path);
  // Without blocking: a FIFO or a device put where an output file goes would otherwise hang the
  // run in open(); anything but a regular file is refused.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : 0);
  do {
    fd_ = ::open(NativePath(path).c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0 && errno == ENXIO) return NotARegularFile(path_);  // a FIFO nobody reads
  if (fd_ < 0) return ConditionFromErrno(errno, path_);
  struct stat info {};
  // The type is checked on the opened descriptor, not on the path, so it is the file actually
  // opened that is checked.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return NotARegularFile(path_);
  }
  known_size_ = static_cast<std::uint64_t>(info.st_size);
  // O_NONBLOCK stays: it has no effect on a regular file, and clearing it would cost a system
  // call for every file a split run creates.
  return RunCondition::Ok();
}

std::optional<std::uint64_t> OutputFile::Size() const {
  struct stat info {};
  // Refreshes the cache from fstat; a closed descriptor gives no size.
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
  known_size_ = static_cast<std::uint64_t>(info.st_size);
  return known_size_;
}

// With an offset, pwrite writes at offset plus the bytes done and leaves the descriptor position
// alone. Without one, write goes to the current position, which is the end under O_APPEND. Partial
// writes and EINTR loop until all bytes are out.
RunCondition OutputFile::Write(std::string_view bytes, std::optional<std::uint64_t> offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = offset ? ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(*offset + done))
                       : ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ConditionFromErrno(errno, path_);
    }
    done += static_cast<std::size_t>(n);
  }
  // The cached size only grows. Example: with 1000 cached, 200 bytes at 800 keep 1000, while 200
  // bytes at 1000 make it 1200. Without an offset the write is taken to land at the cached end.
  if (known_size_) {
    const std::uint64_t end = offset ? *offset + bytes.size() : *known_size_ + bytes.size();
    if (end > *known_size_) known_size_ = end;
  }
  return RunCondition::Ok();
}

void OutputFile::Truncate(std::uint64_t size) {
  if (fd_ < 0) return;
  int result = 0;
  while ((result = ::ftruncate(fd_, static_cast<off_t>(size))) != 0 && errno == EINTR) {
  }
  if (result == 0) {
    known_size_ = size;
  } else {
    // After a failed truncate the size is unknown, so callers that need it must fstat again.
    known_size_.reset();
  }
}

RunCondition OutputFile::Sync() {
  if (fd_ >= 0 && ::fsync(fd_) != 0) return ConditionFromErrno(errno, path_);
  return RunCondition::Ok();
}

bool OutputFile::StillLinked() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return false;
  known_size_ = static_cast<std::uint64_t>(info.st_size);
  // A link count of 0 means the file was removed while held open; the size is refreshed on the
  // way.
  return info.st_nlink > 0;
}

RunCondition OutputFile::Close() {
  if (fd_ < 0) return RunCondition::Ok();
  const int result = ::close(fd_);
  fd_ = -1;
  known_size_.reset();
  // EINTR from close counts as closed; the descriptor is already marked closed and is not closed
  // again.
  return result != 0 && errno != EINTR ? ConditionFromErrno(errno, path_) : RunCondition::Ok();
}

RunCondition SyncFile(std::u16string_view path) {
  OutputFile file;
  if (RunCondition opened = file.Open(path, /*append=*/true); !opened.ok()) return opened;
  if (RunCondition synced = file.Sync(); !synced.ok()) return synced;
  return file.Close();
}

// Up to 16 paths are synced one by one. More paths get one syncfs for each filesystem, reached
// through each distinct folder, and a folder that cannot be opened falls back to syncing that one
// file.
void SyncFiles(const std::vector<std::u16string>& paths) {
  constexpr std::size_t kFewFiles = 16;
  if (paths.size() <= kFewFiles) {
    for (const std::u16string& path : paths) SyncFile(path);
    return;
  }
  std::unordered_set<std::u16string_view> folders;
  std::unordered_set<dev_t> synced;
  for (const std::u16string& path : paths) {
    // The folder keeps its trailing slash, and a path without '/' uses ".". The views point into
    // `paths`, which outlives the set.
    const std::size_t slash = path.rfind(u'/');
    const std::u16string_view folder =
        slash == std::u16string_view::npos ? u"." : std::u16string_view(path).substr(0, slash + 1);
    if (!folders.insert(folder).second) continue;
    const int fd = ::open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      SyncFile(path);  // the folder cannot be opened: at least this file
      continue;
    }
    struct stat info {};
    // Two folders on the same device share one syncfs.
    if (::fstat(fd, &info) == 0 && synced.insert(info.st_dev).second) ::syncfs(fd);
    ::close(fd);
  }
}

RunCondition AppendBytes(std::u16string_view path, std::string_view bytes) {
  OutputFile file;
  if (RunCondition opened = file.Open(path, /*append=*/true); !opened.ok()) return opened;
  // The size is taken before writing, so a failed write can be cut back to it; when the size is
  // unknown, the failed write stays.
  const std::optional<std::uint64_t> size = file.Size();
  if (RunCondition written = file.Write(bytes); !written.ok()) {
    if (size) file.Truncate(*size);
    return written;
  }
  return file.Close();
}

// Gives the last `count` bytes, or the whole file when it is shorter. Example: a 150-byte file
// with count 200 reads 150 bytes from offset 0. A failed open, a non-regular file or a short read
// gives nothing.
std::optional<std::string> ReadFileTail(std::u16string_view path, std::uint64_t count) {
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> tail;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t wanted = size < count ? size : count;
    std::string bytes(wanted, '\0');
    std::size_t done = 0;
    while (done < wanted) {
      const ssize_t n =
          ::pread(fd, bytes.data() + done, wanted - done, static_cast<off_t>(size - wanted + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == wanted) tail = std::move(bytes);
  }
  ::close(fd);
  return tail;
}

// True for any kind of entry; IsOrdinaryFile and OrdinaryFileSize accept only regular files.
bool PathExists(std::u16string_view path) {
  struct stat info {};
  return Stat(path, info);
}

bool IsOrdinaryFile(std::u16string_view path) {
  struct stat info {};
  return Stat(path, info) && S_ISREG(info.st_mode);
}

std::optional<std::uint64_t> OrdinaryFileSize(std::u16string_view path) {
  struct stat info {};
  if (!Stat(path, info) || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace threadminder
