/*
 * Tests WriteFileAtomically, RemoveStaleTemporaries and ReadWholeFile on real files in a temporary
 * folder. A write goes to a temporary named target.tmp-PID-N and is then renamed over the target.
 * The tests check the new content, that no temporary is left, that names already taken are
 * skipped, and that temporaries of ended processes are swept. They also check that permissions
 * carry over and that failures report the system's error text.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "text/cp932.h"

namespace threadminder {
namespace {

using namespace std::string_literals;
using testing::TempDir;

// Sorted so that comparisons with an expected list do not depend on the order the folder lists its
// entries.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFileTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
  // Both durability modes must give the same visible result.
  for (Durability durability : {Durability::Synced, Durability::Unsynced}) {
    TempDir dir;
    const std::u16string file = dir.dir() + u"record.dat";
    dir.Write("record.dat", "old content that is longer than the new one");
    // The new bytes hold CR LF, a NUL and a 0xFF byte and are shorter than the old content, so
    // both binary data and truncation of the old tail are checked; the s literal keeps the NUL.
    const std::string bytes = "new\r\n\0\xff"s;
    std::u16string error = u"untouched";
    ASSERT_TRUE(WriteFileAtomically(file, bytes, &error, durability));
    EXPECT_EQ(dir.Read("record.dat"), bytes);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"record.dat"});

    std::string read;
    ASSERT_TRUE(ReadWholeFile(file, read));
    EXPECT_EQ(read, bytes);
  }
}

// Two programs saving the same file never share a temporary: a name already taken is skipped.
TEST(AtomicFileTest, TemporaryNamesAreNeverShared) {
  TempDir dir;
  // Every name from 0 to 19 for this process is taken, so the writer has to move past all of them
  // instead of overwriting another program's file.
  const std::string own = "record.dat.tmp-" + std::to_string(::getpid()) + "-";
  for (int n = 0; n < 20; ++n) dir.Write(own + std::to_string(n), "someone else's");
  ASSERT_TRUE(WriteFileAtomically(dir.dir() + u"record.dat", "mine"));
  EXPECT_EQ(dir.Read("record.dat"), "mine");
  for (int n = 0; n < 20; ++n) EXPECT_EQ(dir.Read(own + std::to_string(n)), "someone else's");
}

// Temporaries of a program that died before its rename go; everything else stays.
TEST(AtomicFileTest, StaleTemporariesOfDeadProgramsAreRemoved) {
  // A child that exits at once and is reaped gives the pid of a process known to have ended.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child);
  const std::string alive = std::to_string(::getpid());
  // Only names of the form prefix.tmp-PID-digits with an ended PID go. The live pid, an empty
  // counter, a character before the pid, an empty prefix or no -PID- part at all keep the file.
  struct {
    std::string name;
    bool removed;
  } cases[] = {
      {"record.dat.tmp-" + dead + "-0", true},
      {"tmind.journal.tmp-" + dead + "-17", true},
      {"tmind.ini.tmp-" + alive + "-3", false},
      {"record.dat.tmp-" + dead + "-", false},
      {"record.dat.tmp-x" + dead + "-1", false},
      {".tmp-" + dead + "-1", false},
      {"record.dat", false},
      {"record.dat.tmp", false},
  };
  TempDir dir;
  for (const auto& c : cases) dir.Write(c.name, "x");
  RemoveStaleTemporaries(dir.dir());
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.path() / c.name), !c.removed) << c.name;
  }
}

TEST(AtomicFileTest, KeepsThePermissionsOfTheReplacedFile) {
  TempDir dir;
  const auto path = dir.Write("tmind.ini", "a");
  // 0640 differs from the mode a fresh file would get here, so the check fails if the replacement
  // does not copy the mode.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomically(dir.dir() + u"tmind.ini", "b"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(AtomicFileTest, FailureGivesTheSystemTextAndRemovesTheTemporary) {
  TempDir dir;
  // A folder in the way: the temporary is written, the rename over the folder fails.
  std::filesystem::create_directory(dir.path() / "record.dat");
  std::u16string error;
  EXPECT_FALSE(WriteFileAtomically(dir.dir() + u"record.dat", "x", &error));
  // The error text is the system's strerror message converted from UTF-8, not a message of the
  // program's own.
  EXPECT_EQ(error, FromUtf8(std::strerror(EISDIR)));
  // Only the folder remains, so the temporary was removed after the failed rename.
  EXPECT_EQ(Names(dir), std::vector<std::string>{"record.dat"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "record.dat"));

  error.clear();
  // With the parent folder missing, the temporary itself cannot be created, and the error is
  // ENOENT.
  EXPECT_FALSE(WriteFileAtomically(dir.dir() + u"missing/record.dat", "x", &error));
  EXPECT_EQ(error, FromUtf8(std::strerror(ENOENT)));
}

TEST(AtomicFileTest, ReadWholeFileFailsOnWhatIsNoFile) {
  TempDir dir;
  std::string bytes = "stale";
  // A failed read empties the output, so the stale text cannot be mistaken for file content.
  EXPECT_FALSE(ReadWholeFile(dir.dir() + u"missing", bytes));
  EXPECT_TRUE(bytes.empty());
  // A folder also fails, even though the path exists.
  EXPECT_FALSE(ReadWholeFile(dir.dir(), bytes));

  dir.Write("empty", "");
  // An empty file succeeds with empty bytes, unlike the failures above.
  EXPECT_TRUE(ReadWholeFile(dir.dir() + u"empty", bytes));
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace threadminder
