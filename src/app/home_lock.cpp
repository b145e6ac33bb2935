#include "app/home_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "core/app_info.h"
#include "text/cp932.h"
#include "text/path_text.h"

namespace threadminder {
namespace {

// The locks this program holds, by lock file: flock conflicts between two descriptors of one
// process too, so nested holders share the first one's descriptor.
struct Held {
  int fd = -1;
  int holders = 0;
};

std::mutex& HeldMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::u16string, Held>& HeldLocks() {
  static std::map<std::u16string, Held> locks;
  return locks;
}

}  // namespace

HomeLock::HomeLock(std::u16string_view app_dir)
    : app_dir_(app_dir), lock_path_(std::u16string(app_dir) + u"tmind.lock") {
  std::lock_guard guard(HeldMutex());
  Held& held = HeldLocks()[lock_path_];
  if (held.holders > 0) {
    ++held.holders;
    state_ = State::Held;
    return;
  }
  // Close-on-exec: a program started from here (the browser) must not keep the home locked.
  const int fd = ::open(ToPath(lock_path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = FromUtf8(std::strerror(errno));
    HeldLocks().erase(lock_path_);
    return;
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int code = errno;
    ::close(fd);
    HeldLocks().erase(lock_path_);
    if (code == EWOULDBLOCK) {
      state_ = State::InUse;
    } else {
      error_ = FromUtf8(std::strerror(code));
    }
    return;
  }
  held.fd = fd;
  held.holders = 1;
  state_ = State::Held;
}

HomeLock::~HomeLock() {
  if (state_ != State::Held) return;
  std::lock_guard guard(HeldMutex());
  auto found = HeldLocks().find(lock_path_);
  if (found == HeldLocks().end() || --found->second.holders > 0) return;
  ::close(found->second.fd);  // closing the last descriptor releases the flock
  HeldLocks().erase(found);
}

void ReportHomeLockRefusal(Dialogs& dialogs, const HomeLock& lock) {
  if (lock.state() == HomeLock::State::InUse) {
    dialogs.ShowMessage(
        kAppName, DialogIcon::Error,
        u"このフォルダでは別の取得が実行中のため開始できません\r\n" + lock.app_dir());
    return;
  }
  std::u16string text = u"ロックファイルを作成できませんでした\r\n" + lock.lock_path();
  if (!lock.error().empty()) text += u"\r\n" + lock.error();
  dialogs.ShowMessage(kAppName, DialogIcon::Error, text);
}

}  // namespace threadminder
