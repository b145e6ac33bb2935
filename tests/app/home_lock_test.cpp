#include "app/home_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using testing::RecordingDialogs;
using testing::TempDir;

// Another program's hold on the lock file: flock conflicts between any two open descriptions,
// so a descriptor of this test stands in for a second tmind or window.
class OtherHolder {
 public:
  explicit OtherHolder(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {}
  ~OtherHolder() { ::close(fd_); }
  bool Lock() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

 private:
  int fd_;
};

TEST(HomeLockTest, OneWriterPerHomeNestedWithinOneProgram) {
  TempDir home;
  OtherHolder other(home.path() / "tmind.lock");
  {
    auto outer = std::make_unique<HomeLock>(home.dir());
    ASSERT_EQ(outer->state(), HomeLock::State::Held);
    EXPECT_FALSE(other.Lock());
    {
      // Recovery and the run inside a command that holds the lock already.
      HomeLock inner(home.dir());
      EXPECT_EQ(inner.state(), HomeLock::State::Held);
    }
    EXPECT_FALSE(other.Lock()) << "the inner holder released the outer one's lock";
    outer.reset();
    EXPECT_TRUE(other.Lock());
  }
  // Now the other program has it.
  HomeLock refused(home.dir());
  EXPECT_EQ(refused.state(), HomeLock::State::InUse);
  RecordingDialogs dialogs;
  ReportHomeLockRefusal(dialogs, refused);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].icon, DialogIcon::Error);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            u"このフォルダでは別の取得が実行中のため開始できません\r\n" + home.dir());
}

TEST(HomeLockTest, ALockFileThatCannotBeMadeIsReportedWithPathAndReason) {
  TempDir home;
  // Something in the way that even root cannot open for writing.
  std::filesystem::create_directory(home.path() / "tmind.lock");
  HomeLock lock(home.dir());
  EXPECT_EQ(lock.state(), HomeLock::State::Failed);
  RecordingDialogs dialogs;
  ReportHomeLockRefusal(dialogs, lock);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, u"ロックファイルを作成できませんでした\r\n" + home.dir() +
                                         u"tmind.lock\r\n" + FromUtf8(std::strerror(EISDIR)));

  HomeLock missing(home.dir() + u"no/such/folder/");
  EXPECT_EQ(missing.state(), HomeLock::State::Failed);
  EXPECT_EQ(missing.error(), FromUtf8(std::strerror(ENOENT)));
}

}  // namespace
}  // namespace threadminder
