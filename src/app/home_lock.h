#pragma once

#include <string>
#include <string_view>

#include "core/dialogs.h"

namespace threadminder {

// One writer per home folder: an exclusive flock on "tmind.lock" in the home, held from a run's
// start to the end of its saves, so a second run (window or tmind) is refused at once instead
// of writing the same files. Within one program the lock nests: recovery and the run inside a
// command that already holds it go ahead. Released when the last holder goes.
class HomeLock {
 public:
  enum class State { Held, InUse, Failed };

  // Takes the lock without waiting. `app_dir` ends in "/".
  explicit HomeLock(std::u16string_view app_dir);
  ~HomeLock();
  HomeLock(const HomeLock&) = delete;
  HomeLock& operator=(const HomeLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  const std::u16string& app_dir() const { return app_dir_; }
  const std::u16string& lock_path() const { return lock_path_; }
  // The system's reason when the lock file could not be opened.
  const std::u16string& error() const { return error_; }

 private:
  State state_ = State::Failed;
  std::u16string app_dir_;
  std::u16string lock_path_;
  std::u16string error_;
};

// Tells the user why a lock was not taken: another run holds the home folder, or the lock file
// cannot be made (the folder is not writable).
void ReportHomeLockRefusal(Dialogs& dialogs, const HomeLock& lock);

}  // namespace threadminder
